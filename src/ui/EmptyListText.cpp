/*
 * Offers the label's accessible only while the list has no rows and the label is not hidden.
 */
#include "EmptyListText.h"

#include <QAccessible>
#include <QLabel>

QAccessibleInterface *EmptyListText::accessible(int rows, QLabel *text)
{
    return rows == 0 && text && !text->isHidden() ? QAccessible::queryAccessibleInterface(text)
                                                  : nullptr;
}
