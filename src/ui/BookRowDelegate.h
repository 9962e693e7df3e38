#pragma once

#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>

// Draws one row of the book list: the book icon, then by the book's state a
// spinner and the ISBN, the full title over the byline, or the ISBN over the
// failure message in red (the "Retry" button is a widget of its own at the
// row's right end, placed by updateEditorGeometry).
class BookRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int padding = 6;
    static constexpr int iconSize = 18;
    static constexpr int spacing = 10;

    explicit BookRowDelegate(QObject *parent = nullptr);

    // How far up the row's icon is lifted now, in pixels (its bounce).
    std::function<qreal(const QUuid &id)> iconLift = [](const QUuid &) { return 0.0; };
    // The spinners' common step.
    std::function<int()> spinnerStep = [] { return 0; };

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    static void drawText(QPainter &painter, const QRect &rect, const QFont &font,
                         const QColor &color, const QString &text);
};
