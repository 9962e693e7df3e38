#include "RowFocus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QPointer>

void RowFocus::reportAfterFocusIn(QAbstractItemView *list)
{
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
