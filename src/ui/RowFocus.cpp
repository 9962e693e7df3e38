/*
 * Sorts focus-in reasons into those that move the focus to a control and those that hand it back,
 * and posts a second accessibility focus report for a list's current row once Qt's own focus
 * reports are done.
 */
#include "RowFocus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QPointer>

bool RowFocus::movedTo(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

void RowFocus::reportAfterFocusIn(QAbstractItemView *list)
{
    // Queued so the report runs after Qt has reported the row and then the list; focus and current
    // row are checked again then, as either may have changed meanwhile.
    QMetaObject::invokeMethod(
        list,
        [list] {
            const QModelIndex current = list->currentIndex();
            if (!list->hasFocus() || !current.isValid())
                return;
            QAccessibleEvent event(list, QAccessible::Focus);
            event.setChild(current.row());
            QAccessible::updateAccessibility(&event);
        },
        Qt::QueuedConnection);
}
