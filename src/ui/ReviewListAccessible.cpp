/*
 * Exposes the review list to assistive technology. The factory at the end wraps a ReviewList in
 * ListAccessible, which reports one child per listed row, or the single empty-list text while
 * there are none. Each row child is a RowAccessible that holds only the list and the row's id and
 * searches the list for that id on every query, so a moved row keeps its interface and a removed
 * one turns invalid. ListAccessible registers these in Qt's cache keyed by id and prunes the
 * invalid ones once the cache outgrows the list.
 */
#include "ReviewListAccessible.h"

#include "EmptyListText.h"
#include "ReviewList.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

namespace {

QString editAction()
{
    // Names the action and also matches it in doAction, so the two agree under any translation.
    return ReviewList::tr("Edit");
}

// One row, found again by its id each time it is asked: rows move and go.
class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RowAccessible(ReviewList *list, const QUuid &id)
        : m_list(list)
        , m_id(id)
    { }

    // The interface is valid only while the id is still found in the list; a row that left, or a
    // destroyed list, makes it invalid.
    bool isValid() const override { return item() != nullptr; }
    QObject *object() const override { return nullptr; }
    // m_list is a QPointer and turns null once the list is destroyed. Other members reach the list
    // only after item() found the row, which implies the list is still alive.
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_list.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        const QListWidgetItem *row = item();
        // Only the name is given, taken from the item's accessible-text role; every other kind of
        // text stays empty.
        if (!row || kind != QAccessible::Name)
            return QString();
        return row->data(Qt::AccessibleTextRole).toString();
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        const QListWidgetItem *row = item();
        if (!row)
            return QRect();
        const QRect inView = m_list->visualItemRect(row);
        // The item rectangle is in viewport coordinates, but screen readers expect global ones, so
        // its corner is mapped through the viewport.
        return QRect(m_list->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QListWidgetItem *row = item();
        if (!row) {
            // A row that has left the list reports only the invalid state, with none of the
            // selection states.
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.extSelectable = true;
        state.focusable = true;
        state.selected = row->isSelected();
        // The row counts as focused only when the list itself has focus and this row is its
        // current item.
        state.focused = m_list->hasFocus() && m_list->currentItem() == row;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {editAction()}; }
    QString localizedActionName(const QString &name) const override { return name; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        // The action is ignored for a row no longer in the list, so no edit is requested for an id
        // that has gone.
        if (name == editAction() && isValid())
            emit m_list->editRequested(m_id);
    }

private:
    // A linear search by id. An absent id or a destroyed list gives null, and each query costs one
    // pass over the rows.
    QListWidgetItem *item() const
    {
        if (!m_list)
            return nullptr;
        for (int row = 0; row < m_list->count(); ++row) {
            if (m_list->idOf(m_list->item(row)) == m_id)
                return m_list->item(row);
        }
        return nullptr;
    }

    QPointer<ReviewList> m_list;
    QUuid m_id;
};

class ListAccessible final : public QAccessibleWidget
{
public:
    explicit ListAccessible(ReviewList *list)
        : QAccessibleWidget(list, QAccessible::List)
    { }
    ~ListAccessible() override
    {
        // The row interfaces were registered with Qt, so they are deleted through Qt rather than
        // with delete.
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return emptyText() ? 1 : list()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (QAccessibleInterface *text = emptyText())
            return index == 0 ? text : nullptr;
        if (index < 0 || index >= list()->count())
            return nullptr;
        // Rows are resolved by id, so index i maps to whichever row now sits at i.
        return rowInterface(list()->idOf(list()->item(index)));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (QAccessibleInterface *text = emptyText())
            return child == text ? 0 : -1;
        for (int row = 0; row < list()->count(); ++row) {
            if (rowInterface(list()->idOf(list()->item(row))) == child)
                return row;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (QAccessibleInterface *text = emptyText())
            return text->rect().contains(x, y) ? text : nullptr;
        const QPoint inView = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QListWidgetItem *row = list()->itemAt(inView);
        return row ? rowInterface(list()->idOf(row)) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QListWidgetItem *row = list()->currentItem();
        return row && list()->hasFocus() ? rowInterface(list()->idOf(row)) : nullptr;
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? list()->accessibleName() : QString();
    }

private:
    ReviewList *list() const { return static_cast<ReviewList *>(widget()); }
    QAccessibleInterface *emptyText() const
    {
        return EmptyListText::accessible(list()->count(), list()->emptyText());
    }

    // Each row's interface is made once and kept in Qt's cache, which owns
    // it; those of rows that have left the list go when they pile up.
    QAccessibleInterface *rowInterface(const QUuid &id) const
    {
        if (const auto known = m_rows.constFind(id); known != m_rows.cend())
            return QAccessible::accessibleInterface(*known);
        // Interfaces of rows that left pile up in m_rows. Once it holds more than twice the row
        // count plus 16 entries (over 36 for 10 rows), the invalid ones are dropped before another
        // is added.
        if (m_rows.size() > 2 * list()->count() + 16)
            dropLeftRows();
        auto *row = new RowAccessible(list(), id);
        // Registering hands the interface to Qt's cache; only its id is kept here.
        m_rows.insert(id, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    void dropLeftRows() const
    {
        for (auto row = m_rows.begin(); row != m_rows.end();) {
            if (QAccessible::accessibleInterface(*row)->isValid()) {
                ++row;
            } else {
                QAccessible::deleteAccessibleInterface(*row);
                row = m_rows.erase(row);
            }
        }
    }

    mutable QHash<QUuid, QAccessible::Id> m_rows;
};

} // namespace

QAccessibleInterface *reviewListAccessible(const QString &, QObject *object)
{
    // Any other object gets null, so this factory handles ReviewList alone.
    if (auto *list = qobject_cast<ReviewList *>(object))
        return new ListAccessible(list);
    return nullptr;
}
