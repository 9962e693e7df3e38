#include "BookRowDelegate.h"

#include "ActivityIndicator.h"
#include "BookListModel.h"
#include "Style.h"
#include "Symbols.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {

// Text in a selected row takes the selection's text colour.
QColor textColor(const QStyleOptionViewItem &option, const QColor &normal)
{
    if (!(option.state & QStyle::State_Selected))
        return normal;
    QColor color = option.palette.color(QPalette::HighlightedText);
    if (normal != option.palette.color(QPalette::Text))
        color.setAlphaF(0.8);
    return color;
}

} // namespace

BookRowDelegate::BookRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QSize BookRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const int lines =
        QFontMetrics(Style::headline()).height() + 2 + QFontMetrics(Style::callout()).height();
    return {200, std::max(lines, 28) + 2 * padding};
}

void BookRowDelegate::drawText(QPainter &painter, const QRect &rect, const QFont &font,
                               const QColor &color, const QString &text)
{
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

void BookRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    panel.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor primary = textColor(option, option.palette.color(QPalette::Text));
    const QColor secondary = textColor(option, Style::secondary(option.palette));
    const QRect row = option.rect.adjusted(8, padding, -8, -padding);
    const QUuid id = index.data(BookListModel::BookIdRole).toUuid();

    QRectF icon(row.left(), row.center().y() - iconSize / 2.0, iconSize, iconSize);
    icon.translate(0, -iconLift(id));
    Symbols::paint(*painter, Symbols::Symbol::bookClosedFill, icon, secondary);

    QRect text = row.adjusted(iconSize + spacing, 0, 0, 0);
    const auto kind = index.data(BookListModel::RowKindRole).value<BookListModel::RowKind>();
    const QString isbn = index.data(BookListModel::ISBNRole).toString();
    if (kind == BookListModel::RowKind::looking) {
        const QRectF spinner(text.left(), row.center().y() - 8, 16, 16);
        ActivityIndicator::paint(*painter, spinner, spinnerStep(), secondary);
        drawText(*painter, text.adjusted(16 + 8, 0, 0, 0), Style::body(), secondary, isbn);
        painter->restore();
        return;
    }
    if (kind == BookListModel::RowKind::failed)
        text.setRight(text.right() - 90); // the "Retry" button's place
    const int top = QFontMetrics(Style::headline()).height();
    const QRect upper(text.left(), text.top(), text.width(), top);
    const QRect lower(text.left(), text.top() + top + 2, text.width(), text.height() - top - 2);
    if (kind == BookListModel::RowKind::found) {
        drawText(*painter, upper, Style::headline(), primary,
                 index.data(BookListModel::TitleRole).toString());
        drawText(*painter, lower, Style::callout(), secondary,
                 index.data(BookListModel::BylineRole).toString());
    } else {
        drawText(*painter, upper, Style::headline(), primary, isbn);
        drawText(*painter, lower, Style::callout(), textColor(option, Style::red()),
                 index.data(BookListModel::MessageRole).toString());
    }
    painter->restore();
}

// The "Retry" button sits at the row's right end, vertically centred.
void BookRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    const QSize size = editor->sizeHint().boundedTo(QSize(82, option.rect.height()));
    QRect box(QPoint(), size);
    box.moveCenter(option.rect.center());
    box.moveRight(option.rect.right() - 8);
    editor->setGeometry(box);
}
