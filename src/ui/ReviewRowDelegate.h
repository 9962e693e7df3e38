#pragma once

#include "RowDrawing.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>
#include <optional>

struct ScannedBook;

// Draws one row of the review list by the book's state: a spinner and the
// ISBN while it is looked up; the ISBN over the orange failure notice when
// the lookup failed; the export preview of a found book. A selected row gets
// a light tint of the highlight, so every text colour stays readable on it,
// and the current row a thin outline. Heights are measured from the texts,
// without widgets, and kept by book until the width changes or the row's
// texts do.
class ReviewRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Text selected in a value of one row.
    struct ValueSelection
    {
        QUuid row;
        RowDrawing::Selection selection;
    };

    explicit ReviewRowDelegate(QObject *parent = nullptr);

    // The row of the book laid out for the row's width.
    static RowDrawing drawing(const ScannedBook &book, int width);

    // The width rows are laid out for (the list's viewport); false when it
    // is the same as before.
    bool setRowWidth(int width);
    // Drops the kept height of the book's row: its texts changed or it left.
    void forgetRow(const QUuid &id);
    void forgetRows();

    // The spinners' common step.
    std::function<int()> spinnerStep = [] { return 0; };
    // Told whenever a spinner was painted, so its timer runs only while one
    // is in view.
    std::function<void()> spinnerPainted = [] {};
    std::optional<ValueSelection> valueSelection;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const ScannedBook &book(const QModelIndex &index) const;

    int m_rowWidth = 0;
    mutable QHash<QUuid, int> m_heights;
};
