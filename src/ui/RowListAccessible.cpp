/*
 * Gives a screen reader the rows of a RowList item view as list items, each tied to a book id
 * rather than a row number. A factory, installed once, makes a RowListAccessible for any item view
 * that is also a RowList. Its child() makes a row element the first time a book is asked for,
 * registers it with Qt and files the returned id by book in m_made, so later queries get the same
 * element. A row element keeps no index: each call asks the RowList where its book is now, so a
 * moved row is found and a removed one reports itself invalid. Entries for removed books are swept
 * out when m_made grows well past the row count, and whatever remains is deleted with the list's
 * interface.
 */
#include "RowListAccessible.h"

#include "EmptyListText.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

namespace {

// One row as one element, found again by its id each time it is asked: rows
// move and go.
class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RowAccessible(QAbstractItemView *view, RowList *rows, const QUuid &id)
        : m_view(view)
        , m_rows(rows)
        , m_id(id)
    { }

    bool isValid() const override { return index().isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_view.data());
    }
    QAccessibleInterface *child(int index) const override
    {
        QWidget *widget = childWidget();
        // Only index 0 exists, and only while the row holds a widget.
        return index == 0 && widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }
    int childCount() const override { return childWidget() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Matched by the child's object against the row's widget.
        return child && child->object() && child->object() == childWidget() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *widget = child(0);
        return widget && widget->rect().contains(x, y) ? widget : nullptr;
    }
    QString text(QAccessible::Text kind) const override
    {
        // Only the name is given, so the row is read as one element.
        return kind == QAccessible::Name ? index().data(Qt::AccessibleTextRole).toString()
                                         : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        const QModelIndex row = index();
        if (!row.isValid())
            return {};
        // visualRect is in viewport coordinates, while accessibility expects screen coordinates.
        const QRect inView = m_view->visualRect(row);
        return QRect(m_view->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex row = index();
        if (!row.isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.multiSelectable = true;
        state.extSelectable = true;
        state.selected = m_view->selectionModel()->isSelected(row);
        state.focused = m_view->hasFocus() && m_view->currentIndex() == row;
        // Invisible when the row lies wholly outside the viewport, as when scrolled away.
        state.invisible = !m_view->viewport()->rect().intersects(m_view->visualRect(row));
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    QStringList actionNames() const override { return {RowListAccessible::editAction()}; }
    QString localizedActionName(const QString &name) const override { return name; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        // Ignored once the book has left the list.
        if (name == RowListAccessible::editAction() && isValid())
            m_rows->editRow(m_id);
    }

private:
    QModelIndex index() const
    {
        if (!m_view || !m_view->model())
            return {};
        // Looked up by id on every call: rows move and go, so a stored row number could point at
        // another book.
        const int row = m_rows->rowOf(m_id);
        return row < 0 ? QModelIndex() : m_view->model()->index(row, 0, m_view->rootIndex());
    }
    QWidget *childWidget() const { return m_view ? m_rows->rowChild(m_id) : nullptr; }

    // The list is the view; the view guards both.
    QPointer<QAbstractItemView> m_view;
    RowList *m_rows;
    QUuid m_id;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *view = qobject_cast<QAbstractItemView *>(object);
    // RowList is not a QObject, hence dynamic_cast; returning null leaves other views to Qt's
    // usual interfaces.
    if (auto *rows = dynamic_cast<RowList *>(view))
        return new RowListAccessible(view, rows);
    return nullptr;
}

} // namespace

RowListAccessible::RowListAccessible(QAbstractItemView *view, RowList *rows)
    : QAccessibleWidget(view, QAccessible::List)
    , m_rows(rows)
{ }

RowListAccessible::~RowListAccessible()
{
    // Each registered row interface is deleted by its id when the list's interface goes.
    for (QAccessible::Id id : std::as_const(m_made))
        QAccessible::deleteAccessibleInterface(id);
}

void RowListAccessible::install()
{
    // The static's initializer runs only on the first call, however many views call install.
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

QString RowListAccessible::editAction()
{
    return QCoreApplication::translate("RowListAccessible", "Edit");
}

QAbstractItemView *RowListAccessible::view() const
{
    return static_cast<QAbstractItemView *>(widget());
}

QAccessibleInterface *RowListAccessible::emptyText() const
{
    // Whether this is null is decided by EmptyListText from the row count and label; when it is
    // not null it stands in for the rows as the only child.
    return EmptyListText::accessible(m_rows->rowCount(), m_rows->emptyText());
}

int RowListAccessible::childCount() const
{
    return emptyText() ? 1 : m_rows->rowCount();
}

QAccessibleInterface *RowListAccessible::child(int index) const
{
    if (QAccessibleInterface *text = emptyText())
        return index == 0 ? text : nullptr;
    if (index < 0 || index >= m_rows->rowCount())
        return nullptr;
    // The sweep waits until the cache passes twice the row count plus 16: with 10 rows, it runs
    // once 37 entries are held, so it stays rare.
    if (m_made.size() > 2 * m_rows->rowCount() + 16)
        forgetRemovedRows();
    const QUuid id = m_rows->idAt(index);
    auto found = m_made.find(id);
    if (found == m_made.end()) {
        auto *row = new RowAccessible(view(), m_rows, id);
        // The registered id lets Qt return the same row interface on every later query for this
        // book.
        found = m_made.insert(id, QAccessible::registerAccessibleInterface(row));
    }
    return QAccessible::accessibleInterface(*found);
}

void RowListAccessible::forgetRemovedRows() const
{
    for (auto it = m_made.begin(); it != m_made.end();) {
        // Books still in the list keep their entry; the rest have their interface deleted and
        // their entry erased.
        if (m_rows->rowOf(it.key()) >= 0) {
            ++it;
        } else {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_made.erase(it);
        }
    }
}

int RowListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (QAccessibleInterface *text = emptyText())
        return child == text ? 0 : -1;
    // The answer is the book's current row, so it follows moves.
    for (auto it = m_made.cbegin(); it != m_made.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return m_rows->rowOf(it.key());
    }
    return -1;
}

QAccessibleInterface *RowListAccessible::childAt(int x, int y) const
{
    if (QAccessibleInterface *text = emptyText())
        return text->rect().contains(x, y) ? text : nullptr;
    // x and y are global, while indexAt takes viewport coordinates.
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *RowListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    // No focused row while the view lacks focus or has no current index.
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}
