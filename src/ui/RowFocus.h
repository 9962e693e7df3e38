#pragma once

#include <Qt>

class QAbstractItemView;

namespace RowFocus {

// Whether a focus-in with this reason moves the focus to a control (Tab,
// Shift+Tab, a shortcut, the application giving it), rather than giving it
// back to the control that had it: a menu, a popup or the menu bar's
// keyboard mode closed, the window activated again. A control inside a
// scrolled view is brought into view only when the focus is moved to it, as
// a scroll area does for Tab; the view stays where the user scrolled it
// when the focus comes back.
bool movedTo(Qt::FocusReason reason);

// When a list takes the keyboard focus, Qt reports its current row to the
// accessibility bus and then the list itself, which leaves a screen reader
// on the list with no row read. Called from the list's focusInEvent, this
// reports the current row once more after Qt's own report.
void reportAfterFocusIn(QAbstractItemView *list);

} // namespace RowFocus
