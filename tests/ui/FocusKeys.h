#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QTest>

// Keys as a user presses them: Tab moves the keyboard focus along the
// window's focus chain, and every key goes to the widget that has the focus.
namespace FocusKeys {

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Types ASCII text as a user does: each key goes to the widget that has the
// focus when it is pressed, whatever an earlier key did to the focus.
inline void type(const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(QApplication::focusWidget(), character.toLatin1());
}

// Keys written as "Home Down Shift+Down", pressed one after another.
inline void press(const QString &keys)
{
    for (const QString &key : keys.split(u' ', Qt::SkipEmptyParts)) {
        const QKeySequence sequence = QKeySequence::fromString(key);
        if (sequence.isEmpty())
            qFatal("no key %s", qPrintable(key));
        press(sequence[0].key(), sequence[0].keyboardModifiers());
    }
}

// The Menu key: the key itself, then the context-menu event that the window
// sends the focused widget for it, at the widget's cursor as Qt places it.
// The menu it opened; null when none.
inline QMenu *menuKey()
{
    press(Qt::Key_Menu);
    QWidget *focus = QApplication::focusWidget();
    const QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    QApplication::sendEvent(focus, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Whether a menu the Menu key opened lies beside its row, which is in view,
// as a mouse menu opened at the row's middle: downwards from the middle, or
// upwards with its bottom edge at the row's where the screen ends below; on
// the screen, wherever the window ends.
inline bool menuOnRow(const QWidget *menu, const QAbstractItemView *list, const QModelIndex &row)
{
    const QRect rect = list->visualRect(row);
    const QRect onScreen(list->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    const QRect box = menu->geometry();
    const QRect screen = menu->screen()->availableGeometry();
    const bool down = box.top() == onScreen.center().y();
    const bool up = box.bottom() == onScreen.bottom()
        && onScreen.center().y() + box.height() > screen.bottom() + 1;
    return list->viewport()->rect().contains(rect) && (down || up) && screen.contains(box);
}

// Tabs from the focused widget until target has the focus; false when the
// chain does not reach it.
inline bool tabTo(QWidget *target)
{
    for (int presses = 0; presses < 40 && QApplication::focusWidget() != target; ++presses) {
        if (!QApplication::focusWidget())
            return false;
        press(Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

// Clicks target where it lies in its window, as the widget under that
// point; true when the click gave it the focus.
inline bool clickTo(QWidget *target)
{
    const QPoint inWindow = target->mapTo(target->window(), target->rect().center());
    QWidget *under = target->window()->childAt(inWindow);
    if (!under)
        return false;
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier,
                      under->mapFrom(target->window(), inWindow));
    return QApplication::focusWidget() == target;
}

// The focus on target as a user puts it there: by Tab, or for a control
// that takes the focus only from a click (a selectable text), by a click.
inline bool reach(QWidget *target)
{
    return (target->focusPolicy() & Qt::TabFocus) ? tabTo(target) : clickTo(target);
}

} // namespace FocusKeys
