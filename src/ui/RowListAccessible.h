#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QUuid>

class QAbstractItemView;
class QLabel;

// What a list of rows, each standing for one book by its id, tells a screen
// reader; the lists of the scanning and the review screens implement it.
class RowList
{
public:
    virtual ~RowList() = default;

    virtual int rowCount() const = 0;
    virtual QUuid idAt(int row) const = 0;
    // The row of the id, or -1 when no row has it.
    virtual int rowOf(const QUuid &id) const = 0;
    // A widget the row holds as its child on the bus (a "Retry" button), or
    // null.
    virtual QWidget *rowChild(const QUuid &id) const = 0;
    // The row's accessible action "Edit".
    virtual void editRow(const QUuid &id) = 0;
    // The text shown over the list while it is empty.
    virtual QLabel *emptyText() const = 0;
};

// What a screen reader sees of such a list: a list whose items are the rows,
// each read as one element (the model's accessible text of the row) with the
// named action "Edit", holding the row's widget when it has one; an empty
// list offers the text that says so.
class RowListAccessible : public QAccessibleWidget
{
public:
    RowListAccessible(QAbstractItemView *view, RowList *rows);
    ~RowListAccessible() override;

    // Installs the interface for every item view that is a RowList, once;
    // call it before anything tells accessibility about the list (its name),
    // as the first query makes the list's interface for good.
    static void install();
    static QString editAction();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    QAbstractItemView *view() const;
    QAccessibleInterface *emptyText() const;
    // Rows of books that left the list are dropped now and then.
    void forgetRemovedRows() const;

    RowList *m_rows;
    // The row interfaces made so far, by book, registered with Qt, which
    // owns them.
    mutable QHash<QUuid, QAccessible::Id> m_made;
};
