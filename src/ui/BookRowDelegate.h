#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>
#include <utility>

// Draws one row of the book list: the book icon, then by the book's state a
// spinner and the ISBN, the full title over the byline, or the ISBN over the
// failure message in red (the "Retry" button is a widget of its own at the
// row's right end, placed by updateEditorGeometry). Every text is shown
// whole, wrapped to the row's width: a row whose texts need more than one
// line each is taller than the others.
class BookRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int padding = 6;
    static constexpr int iconSize = 18;
    static constexpr int spacing = 10;

    enum class Tone { primary, secondary, red };
    // One text of a row: all of it, wrapped to the box's width.
    struct Text
    {
        QString text;
        QFont font;
        Tone tone;
        QRect box;
    };

    explicit BookRowDelegate(QObject *parent = nullptr);

    // How far up the row's icon is lifted now, in pixels (its bounce).
    std::function<qreal(const QUuid &id)> iconLift = [](const QUuid &) { return 0.0; };
    // The spinners' common step.
    std::function<int()> spinnerStep = [] { return 0; };

    // The width rows are laid out for (the list's viewport); false when it
    // is the same as before.
    bool setRowWidth(int width);
    // The height of a row whose texts take one line each; no row is lower.
    static int standardHeight();
    // The row's height at the current row width, kept until the width
    // changes or the row is forgotten.
    int rowHeight(const QModelIndex &index) const;
    // Whether the row is taller than the standard height.
    bool isTall(const QModelIndex &index) const;
    // Drops the kept height of the book's row: its texts changed or it left.
    void forgetRow(const QUuid &id);
    void forgetRows();
    // Drops every height and measure: the application's fonts changed.
    void forgetFonts();
    // The row's texts in the row's rectangle, top to bottom.
    QList<Text> texts(const QRect &row, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    enum class Font { body, headline, callout };
    struct Part
    {
        QString text;
        Font font;
        Tone tone;
    };
    struct Content;
    struct Measure
    {
        // The text's width on one line of the font's own glyphs, or a
        // negative value when it has none (RowDrawing::oneLineWidth).
        qreal oneLineWidth = 0;
        int width = -1;
        int height = 0;
    };

    static QFont font(Font font);
    static Content content(const QModelIndex &index);
    static int blockHeight(const QList<int> &heights);
    QList<int> partHeights(const Content &content, int width, int rows) const;
    int textHeight(const Part &part, int width, int rows) const;

    int m_rowWidth = 0;
    int m_standardHeight;
    // The list lays out every row after each change once rows differ in
    // height, so a row's height is kept by its book.
    mutable QHash<QUuid, int> m_rowHeights;
    // Texts measured so far, by font and text: their width on one line and
    // their height at the last width they were laid out for.
    mutable QHash<std::pair<int, QString>, Measure> m_measures;
};
