#pragma once

class QAccessibleInterface;
class QLabel;

// A list shows a text over its view while it has no rows ("No books scanned
// yet"). The label is a child of the list, not of its viewport, so that the
// list's accessible can offer it as its only child while it shows.
namespace EmptyListText {

// The text's accessible while the list has no rows and the text shows;
// null otherwise.
QAccessibleInterface *accessible(int rows, QLabel *text);

} // namespace EmptyListText
