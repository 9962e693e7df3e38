#include "ReviewList.h"

#include "ActivityIndicator.h"
#include "ExportPreview.h"
#include "RowFocus.h"
#include "RowMenu.h"
#include "Style.h"
#include "Symbols.h"

#include "model/ScanSession.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int idRole = Qt::UserRole;

QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

QString failedHint()
{
    return ReviewList::tr(
        "Double-click to enter the details by hand; the book isn't exported until then.");
}

QWidget *lookingRow(const ScannedBook &book)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *spinner = new ActivityIndicator(row);
    spinner->setFixedSize(16, 16);
    spinner->setColor(Style::secondary(row->palette()));
    layout->addWidget(spinner);
    QLabel *isbn = plainLabel(book.isbn, Style::body(), row);
    Style::setTextColor(*isbn, Style::secondary(row->palette()));
    layout->addWidget(isbn, 1);
    return row;
}

QWidget *failedRow(const ScannedBook &book, const QString &message)
{
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    layout->addWidget(plainLabel(book.isbn, Style::headline(), row));

    auto *notice = new QHBoxLayout;
    const QFont font = Style::callout();
    const int side = QFontMetrics(font).ascent();
    auto *icon = new QLabel(row);
    icon->setPixmap(Symbols::icon(Symbols::Symbol::exclamationmarkTriangleFill, Style::orange())
                        .pixmap(QSize(side, side), row->devicePixelRatioF()));
    notice->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    for (const QString &line : {message, failedHint()}) {
        QLabel *label = plainLabel(line, font, row);
        label->setWordWrap(true);
        Style::setTextColor(*label, Style::orange());
        texts->addWidget(label);
    }
    notice->addLayout(texts, 1);
    layout->addLayout(notice);
    return row;
}

QWidget *foundRow(const BookMetadata &record)
{
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(6, 0, 6, 0);
    auto *preview = new ExportPreview(record, row);
    // The list keeps the keyboard focus: Ctrl+C there copies a value's
    // selected text (see ReviewList::mousePressEvent).
    for (QLabel *value : preview->values())
        value->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(preview);
    return row;
}

QWidget *rowWidget(const ScannedBook &book)
{
    QWidget *row = nullptr;
    if (const BookMetadata *record = book.metadata())
        row = foundRow(*record);
    else if (const auto *failed = std::get_if<ScannedBook::Failed>(&book.state))
        row = failedRow(book, failed->message);
    else
        row = lookingRow(book);
    // The list takes every click on the row: selection, double click and
    // context menu work anywhere in it; it hands a press that starts on a
    // value's text to that value.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->setFocusPolicy(Qt::NoFocus);
    return row;
}

// Rows are widgets with text in several colours: a selected row gets a light
// tint of the highlight, so every text colour stays readable on it, and the
// current row a thin outline for keyboard users.
class RowBackground final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &) const override
    {
        QColor highlight = option.palette.color(QPalette::Highlight);
        if (option.state & QStyle::State_Selected) {
            QColor tint = highlight;
            tint.setAlphaF(0.22);
            painter->fillRect(option.rect, tint);
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->save();
            painter->setPen(QPen(highlight, 1));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }
};

} // namespace

ReviewList::ReviewList(ScanSession &session, QWidget *parent)
    : QListWidget(parent)
    , m_session(session)
    , m_empty(new QLabel(tr("No books to export"), this))
{
    // Before anything that tells accessibility about the list (its name):
    // the first query makes and keeps the list's interface for good.
    RowListAccessible::install();
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(tr("Books"));
    setItemDelegate(new RowBackground(this));
    // Some room above the first row.
    setViewportMargins(0, 8, 0, 0);
    // Over the viewport, not in it: see EmptyListText.
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    Style::setTextColor(*m_empty, Style::secondary(palette()));

    connect(&session, &ScanSession::rowInserted, this, &ReviewList::insertRow);
    connect(&session, &ScanSession::rowChanged, this, &ReviewList::setRow);
    connect(&session, &ScanSession::rowsRemoved, this, [this](int first, int last) {
        for (int row = last; row >= first; --row)
            delete takeItem(row);
    });
    connect(&session, &ScanSession::booksReset, this, &ReviewList::rebuild);
    connect(&session, &ScanSession::booksChanged, this, [this] {
        // A change the row signals did not describe: start over.
        if (count() != m_session.books().size())
            rebuild();
        updateEmptyText();
    });
    connect(this, &QListWidget::itemSelectionChanged, this, &ReviewList::dropValueSelection);
    rebuild();
}

QUuid ReviewList::idOf(const QListWidgetItem *item) const
{
    return item ? item->data(idRole).toUuid() : QUuid();
}

int ReviewList::rowOf(const QUuid &id) const
{
    for (int row = 0; row < count(); ++row) {
        if (idOf(item(row)) == id)
            return row;
    }
    return -1;
}

QSet<QUuid> ReviewList::selectedIds() const
{
    QSet<QUuid> ids;
    for (const QListWidgetItem *item : selectedItems())
        ids.insert(idOf(item));
    return ids;
}

void ReviewList::selectIds(const QSet<QUuid> &ids)
{
    for (int row = 0; row < count(); ++row)
        item(row)->setSelected(ids.contains(idOf(item(row))));
}

QString ReviewList::accessibleText(const ScannedBook &book)
{
    if (const BookMetadata *record = book.metadata())
        return ExportPreview::plainText(*record).replace(u'\n', QStringLiteral(", "));
    if (const auto *failed = std::get_if<ScannedBook::Failed>(&book.state))
        return QStringLiteral("%1, %2 %3").arg(book.isbn, failed->message, failedHint());
    return tr("%1, looking up").arg(book.isbn);
}

QList<ExportPreview::Row> ReviewList::copyableValues(const ScannedBook &book)
{
    QList<ExportPreview::Row> values;
    if (const BookMetadata *record = book.metadata()) {
        for (const ExportPreview::Row &row : ExportPreview::rows(*record)) {
            if (row.value)
                values.append(row);
        }
    }
    return values;
}

QMenu *ReviewList::rowMenu(const QUuid &id, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    connect(menu->addAction(tr("Edit…")), &QAction::triggered, this,
            [this, id] { emit editRequested(id); });
    connect(menu->addAction(tr("Remove")), &QAction::triggered, this,
            [this, id] { emit removeRequested(id); });
    const ScannedBook *book = m_session.book(id);
    const QList<ExportPreview::Row> values =
        book ? copyableValues(*book) : QList<ExportPreview::Row>();
    if (!values.isEmpty())
        menu->addSeparator();
    for (const ExportPreview::Row &value : values) {
        connect(menu->addAction(tr("Copy %1").arg(value.label)), &QAction::triggered, this,
                [text = *value.value] { QGuiApplication::clipboard()->setText(text); });
    }
    return menu;
}

void ReviewList::prepareRowMenu(QListWidgetItem *item)
{
    const QSet<QUuid> selected = selectedIds();
    const QSet<QUuid> kept = RowMenu::rowsTaken(selected, idOf(item));
    setCurrentItem(item,
                   kept == selected ? QItemSelectionModel::NoUpdate
                                    : QItemSelectionModel::ClearAndSelect);
}

QLabel *ReviewList::selectedValue() const
{
    return m_selectedValue && m_selectedValue->hasSelectedText() ? m_selectedValue.data() : nullptr;
}

void ReviewList::removeSelection()
{
    emit deleteRequested();
}

void ReviewList::insertRow(int row)
{
    insertItem(row, new QListWidgetItem);
    setRow(row);
}

void ReviewList::setRow(int row)
{
    const ScannedBook &book = m_session.books().at(row);
    QListWidgetItem *item = this->item(row);
    item->setData(idRole, book.id);
    item->setData(Qt::AccessibleTextRole, accessibleText(book));
    QWidget *widget = rowWidget(book);
    const int width = viewport()->width();
    item->setSizeHint(QSize(width,
                            widget->hasHeightForWidth() ? widget->heightForWidth(width)
                                                        : widget->sizeHint().height()));
    setItemWidget(item, widget);
}

void ReviewList::rebuild()
{
    clear();
    for (int row = 0; row < m_session.books().size(); ++row)
        insertRow(row);
    updateEmptyText();
}

void ReviewList::fitRowHeights()
{
    const int width = viewport()->width();
    for (int row = 0; row < count(); ++row) {
        QWidget *widget = itemWidget(item(row));
        if (!widget)
            continue;
        const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width)
                                                       : widget->sizeHint().height();
        item(row)->setSizeHint(QSize(width, height));
    }
}

void ReviewList::updateEmptyText()
{
    m_empty->setVisible(count() == 0);
}

bool ReviewList::event(QEvent *event)
{
    // Return on a row opens its editor; a screen-wide default action on
    // Return must not take it first.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && currentItem()) {
            event->accept();
            return true;
        }
    }
    return QListWidget::event(event);
}

void ReviewList::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace) {
        removeSelection();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        if (const QLabel *value = selectedValue())
            QGuiApplication::clipboard()->setText(value->selectedText());
        else
            copySelection();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        emit editRequested(idOf(currentItem()));
        return;
    }
    QListWidget::keyPressEvent(event);
}

// A press that starts on a value's text selects text in it, as in any text
// (drag, then Ctrl+C); anywhere else on the row it is the list's. The right
// button only opens the row's menu, with RowMenu's selection rule.
void ReviewList::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (QListWidgetItem *item = itemAt(at))
            prepareRowMenu(item);
        event->accept();
        return;
    }
    QLabel *value = event->button() == Qt::LeftButton ? valueAt(at) : nullptr;
    if (m_selectedValue != value)
        dropValueSelection();
    if (!value) {
        QListWidget::mousePressEvent(event);
        return;
    }
    m_pressedValue = value;
    m_selectedValue = value;
    setFocus(Qt::MouseFocusReason);
    sendToValue(value, event);
}

void ReviewList::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedValue)
        sendToValue(m_pressedValue, event);
    else
        QListWidget::mouseMoveEvent(event);
}

void ReviewList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
    } else if (QLabel *value = m_pressedValue) {
        m_pressedValue = nullptr;
        sendToValue(value, event);
    } else {
        QListWidget::mouseReleaseEvent(event);
    }
}

// A double click opens the row's editor wherever it lands, on a value too.
void ReviewList::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidgetItem *item =
        event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : nullptr;
    if (!item) {
        QListWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    emit editRequested(idOf(item));
}

void ReviewList::contextMenuEvent(QContextMenuEvent *event)
{
    QListWidgetItem *item = event->reason() == QContextMenuEvent::Mouse
        ? itemAt(event->pos()) // viewport coordinates
        : currentItem();
    if (!item)
        return;
    prepareRowMenu(item);
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
        ? event->globalPos()
        : viewport()->mapToGlobal(visualItemRect(item).center());
    const std::unique_ptr<QMenu> menu(rowMenu(idOf(item), this));
    menu->exec(at);
}

// The value under a point of the viewport: on the value's text itself, so
// a press beside a short value still takes the row.
QLabel *ReviewList::valueAt(const QPoint &position) const
{
    QListWidgetItem *item = itemAt(position);
    const QWidget *row = item ? itemWidget(item) : nullptr;
    const auto *preview = row ? row->findChild<ExportPreview *>() : nullptr;
    if (!preview)
        return nullptr;
    for (QLabel *value : preview->values()) {
        const QRect text =
            QFontMetrics(value->font())
                .boundingRect(value->contentsRect(), int(value->alignment()) | Qt::TextWordWrap,
                              value->text());
        if (text.contains(value->mapFrom(viewport(), position)))
            return value;
    }
    return nullptr;
}

void ReviewList::sendToValue(QLabel *value, QMouseEvent *event)
{
    QMouseEvent mapped(event->type(), value->mapFrom(viewport(), event->position()),
                       event->scenePosition(), event->globalPosition(), event->button(),
                       event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(value, &mapped);
    event->accept();
}

void ReviewList::dropValueSelection()
{
    if (m_selectedValue)
        m_selectedValue->setSelection(0, 0);
    m_selectedValue = nullptr;
}

void ReviewList::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    m_empty->setGeometry(viewport()->geometry());
    fitRowHeights();
}

void ReviewList::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    RowFocus::reportAfterFocusIn(this);
}

void ReviewList::copySelection() const
{
    QStringList texts;
    for (int row = 0; row < count(); ++row) {
        if (!item(row)->isSelected())
            continue;
        const ScannedBook &book = m_session.books().at(row);
        const BookMetadata *record = book.metadata();
        texts.append(record ? ExportPreview::plainText(*record) : accessibleText(book));
    }
    if (!texts.isEmpty())
        QGuiApplication::clipboard()->setText(texts.join(QStringLiteral("\n\n")));
}
