/*
 * Exposes the book list to Qt's accessibility as a list whose children are row interfaces, made on
 * demand per book id, registered with QAccessible and cached in m_rows. A row looks up its model
 * index by id on each call, so it follows its book when rows move and reports itself invalid once
 * the book or the list is gone. With no books, the empty-list text is the only child.
 */
#include "BookListAccessible.h"

#include "BookListModel.h"
#include "BookListView.h"
#include "EmptyListText.h"

#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {

// One row as one element; it follows its book wherever the row moves.
class BookRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    BookRowAccessible(BookListView *list, const QUuid &id)
        : m_list(list)
        , m_id(id)
    { }

    static QString editAction() { return BookListView::tr("Edit"); }

    // Valid only while the list widget still exists, which the QPointer tracks, and its model
    // still holds the book.
    bool isValid() const override { return m_list && index().isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_list.data());
    }
    QAccessibleInterface *child(int index) const override
    {
        // The Retry button, when the list has one for this book, is the row's only child, at index
        // 0.
        QPushButton *retry = m_list ? m_list->retryButton(m_id) : nullptr;
        return index == 0 && retry ? QAccessible::queryAccessibleInterface(retry) : nullptr;
    }
    int childCount() const override { return m_list && m_list->retryButton(m_id) ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && m_list && child->object() == m_list->retryButton(m_id) ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *retry = child(0);
        return retry && retry->rect().contains(x, y) ? retry : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        // Only the name is given, taken from the row's AccessibleTextRole data.
        return t == QAccessible::Name ? index().data(Qt::AccessibleTextRole).toString() : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect row = m_list->visualRect(index());
        return QRect(m_list->viewport()->mapToGlobal(row.topLeft()), row.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.multiSelectable = true;
        state.selected = m_list->selectionModel()->isSelected(index());
        state.focused = m_list->hasFocus() && m_list->currentIndex() == index();
        // Rows scrolled out of the viewport are reported invisible.
        state.invisible = !m_list->viewport()->rect().intersects(m_list->visualRect(index()));
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    QStringList actionNames() const override { return {editAction()}; }
    void doAction(const QString &name) override
    {
        // The edit request goes out through the list's signal, carrying the book id rather than
        // the row number.
        if (name == editAction() && isValid())
            emit m_list->editRequested(m_id);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QModelIndex index() const
    {
        return m_list ? m_list->bookModel()->indexOf(m_id) : QModelIndex();
    }

    QPointer<BookListView> m_list;
    QUuid m_id;
};

} // namespace

BookListAccessible::BookListAccessible(BookListView *list)
    : QAccessibleWidget(list, QAccessible::List)
{ }

BookListAccessible::~BookListAccessible()
{
    // Rows were registered with QAccessible, so they are released by id, not deleted directly.
    for (QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *BookListAccessible::factory(const QString &className, QObject *object)
{
    // Only an object whose class name Qt reports as BookListView gets this interface; any other
    // gets none from this factory.
    if (className == QLatin1String("BookListView") && object && object->isWidgetType())
        return new BookListAccessible(static_cast<BookListView *>(object));
    return nullptr;
}

BookListView *BookListAccessible::list() const
{
    return static_cast<BookListView *>(widget());
}

int BookListAccessible::childCount() const
{
    // When the empty text is offered it is the single child; otherwise there is one child per
    // model row.
    return emptyText() ? 1 : list()->bookModel()->rowCount();
}

QAccessibleInterface *BookListAccessible::emptyText() const
{
    return EmptyListText::accessible(list()->bookModel()->rowCount(), list()->emptyText());
}

QAccessibleInterface *BookListAccessible::child(int index) const
{
    if (QAccessibleInterface *text = emptyText())
        return index == 0 ? text : nullptr;
    if (index < 0 || index >= childCount())
        return nullptr;
    // The cache is pruned only when it grows well past the list: with 10 books, once it holds more
    // than 2 × 10 + 16 = 36 rows.
    if (m_rows.size() > 2 * childCount() + 16)
        forgetRemovedRows();
    const QUuid id = list()->bookModel()->book(index).id;
    auto found = m_rows.find(id);
    if (found == m_rows.end()) {
        auto *row = new BookRowAccessible(list(), id);
        // The interface is registered with QAccessible and m_rows keeps only its id, so a later
        // call for the same book returns the same interface.
        found = m_rows.insert(id, QAccessible::registerAccessibleInterface(row));
    }
    return QAccessible::accessibleInterface(*found);
}

void BookListAccessible::forgetRemovedRows() const
{
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        // A book the model can no longer find has its interface deleted and its entry removed.
        if (list()->bookModel()->indexOf(it.key()).isValid()) {
            ++it;
        } else {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_rows.erase(it);
        }
    }
}

int BookListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (QAccessibleInterface *text = emptyText())
        return child == text ? 0 : -1;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        // The index is the book's current row, not the row it had when its interface was made.
        if (QAccessible::accessibleInterface(it.value()) == child)
            return list()->bookModel()->indexOf(it.key()).row();
    }
    return -1;
}

QAccessibleInterface *BookListAccessible::childAt(int x, int y) const
{
    if (QAccessibleInterface *text = emptyText())
        return text->rect().contains(x, y) ? text : nullptr;
    // Accessibility gives screen coordinates; indexAt needs viewport ones.
    const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(local);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *BookListAccessible::focusChild() const
{
    const QModelIndex current = list()->currentIndex();
    // No focused row unless the list itself has focus and a current row exists.
    return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}
