#include "RowMenu.h"

QSet<QUuid> RowMenu::selectionOnOpen(const QSet<QUuid> &selection, const QUuid &row)
{
    return selection.contains(row) ? selection : QSet<QUuid> {row};
}

QSet<QUuid> RowMenu::idsFor(Action action, const QSet<QUuid> &selection, const QUuid &row)
{
    if (action == Action::edit)
        return {row};
    return selection.contains(row) ? selection : QSet<QUuid> {row};
}
