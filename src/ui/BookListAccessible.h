#pragma once

#include <QAccessibleWidget>

class BookListView;

// What a screen reader sees of the book list: a list whose items are the
// rows, each read as one element (its texts together) with the named action
// "Edit", and the row's "Retry" button inside it when it has one; an empty
// list offers the text that says so.
class BookListAccessible : public QAccessibleWidget
{
public:
    explicit BookListAccessible(BookListView *list);
    ~BookListAccessible() override;

    // Makes the list's interface for Qt's accessibility; installed once.
    static QAccessibleInterface *factory(const QString &className, QObject *object);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    BookListView *list() const;
    QAccessibleInterface *emptyText() const;
    // Rows of books that left the list are dropped now and then.
    void forgetRemovedRows() const;
    // The row interfaces made so far, by book, registered with Qt.
    mutable QHash<QUuid, QAccessible::Id> m_rows;
};
