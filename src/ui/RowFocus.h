#pragma once

class QAbstractItemView;

namespace RowFocus {

// When a list takes the keyboard focus, Qt reports its current row to the
// accessibility bus and then the list itself, which leaves a screen reader
// on the list with no row read. Called from the list's focusInEvent, this
// reports the current row once more after Qt's own report.
void reportAfterFocusIn(QAbstractItemView *list);

} // namespace RowFocus
