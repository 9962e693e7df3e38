#include "ReviewList.h"

#include "ActivityIndicator.h"
#include "BookListModel.h"
#include "ExportPreview.h"
#include "ReviewRowDelegate.h"
#include "RowFocus.h"
#include "RowMenu.h"
#include "Style.h"

#include "model/ScanSession.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace {

// The session's rows as the scanning list has them, read aloud as the
// review list shows them.
class ReviewListModel final : public BookListModel
{
public:
    using BookListModel::BookListModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::AccessibleTextRole
            && checkIndex(index,
                          CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return ReviewList::accessibleText(book(index.row()));
        return BookListModel::data(index, role);
    }
};

} // namespace

struct ReviewList::ValuePress
{
    std::unique_ptr<QMouseEvent> press;
    QPersistentModelIndex row;
    RowDrawing::Selection at;
    bool dragging = false;
};

ReviewList::ReviewList(ScanSession &session, QWidget *parent)
    : QListView(parent)
    , m_session(session)
    , m_model(new ReviewListModel(session, this))
    , m_delegate(new ReviewRowDelegate(this))
    , m_empty(new QLabel(tr("No books to export"), this))
{
    // Before anything that tells accessibility about the list (its name):
    // the first query makes and keeps the list's interface for good.
    RowListAccessible::install();
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAccessibleName(tr("Books"));
    m_delegate->spinnerStep = [this] { return m_spinnerStep; };
    m_delegate->spinnerPainted = [this] {
        m_spinnerShown = true;
        if (!m_spinnerTimer.isActive())
            m_spinnerTimer.start();
    };
    setItemDelegate(m_delegate);
    setModel(m_model);
    // Some room above the first row.
    setViewportMargins(0, 8, 0, 0);
    // Over the viewport, not in it: see EmptyListText.
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    Style::setTextColor(*m_empty, Style::secondary(palette()));

    m_spinnerTimer.setInterval(ActivityIndicator::stepMilliseconds);
    connect(&m_spinnerTimer, &QTimer::timeout, this, &ReviewList::spinnerTick);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ReviewList::rowChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ReviewList::updateEmptyText);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ReviewList::updateEmptyText);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &ReviewList::keepSelectionAcrossReset);
    connect(m_model, &QAbstractItemModel::modelReset, this,
            &ReviewList::restoreSelectionAfterReset);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        dropValueSelection();
        emit selectedIdsChanged();
    });
    updateEmptyText();
}

ReviewList::~ReviewList() = default;

QUuid ReviewList::idOf(const QModelIndex &index) const
{
    return index.isValid() ? m_model->book(index.row()).id : QUuid();
}

QRect ReviewList::rowRect(const QUuid &id) const
{
    return visualRect(m_model->indexOf(id));
}

int ReviewList::rowCount() const
{
    return m_model->rowCount();
}

QUuid ReviewList::idAt(int row) const
{
    return m_model->book(row).id;
}

int ReviewList::rowOf(const QUuid &id) const
{
    return m_model->indexOf(id).row();
}

// By the selection's ranges: QItemSelectionModel::selectedRows() copies
// every range for every selected row, which grows as the square of a
// scattered selection.
QSet<QUuid> ReviewList::selectedIds() const
{
    QSet<QUuid> ids;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            ids.insert(m_model->book(row).id);
    }
    return ids;
}

// One range per run of selected rows, set at once.
void ReviewList::selectIds(const QSet<QUuid> &ids)
{
    QItemSelection selection;
    const int count = m_model->rowCount();
    for (int row = 0; row < count; ++row) {
        if (!ids.contains(m_model->book(row).id))
            continue;
        int last = row;
        while (last + 1 < count && ids.contains(m_model->book(last + 1).id))
            ++last;
        selection.select(m_model->index(row), m_model->index(last));
        row = last;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QString ReviewList::failedHint()
{
    return tr("Double-click to enter the details by hand; the book isn't exported until then.");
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

void ReviewList::prepareRowMenu(const QModelIndex &index)
{
    selectionModel()->setCurrentIndex(index, RowMenu::pressCommand(selectedIds(), idOf(index)));
}

QString ReviewList::selectedValueText() const
{
    const auto &selected = m_delegate->valueSelection;
    if (!selected || selected->selection.isEmpty())
        return {};
    const QModelIndex index = m_model->indexOf(selected->row);
    return index.isValid() ? drawingOf(index).selectedText(selected->selection) : QString();
}

// The row as the delegate paints it, for finding what lies under a point.
RowDrawing ReviewList::drawingOf(const QModelIndex &index) const
{
    return ReviewRowDelegate::drawing(m_model->book(index.row()), visualRect(index).width());
}

void ReviewList::removeSelection()
{
    emit deleteRequested();
}

// A row's texts changed: its kept height is stale (the list view lays every
// row out again after a change), and any text selected in it no longer
// stands where it was.
void ReviewList::rowChanged(const QModelIndex &index)
{
    const QUuid id = idOf(index);
    if (m_delegate->valueSelection && m_delegate->valueSelection->row == id)
        dropValueSelection();
    m_delegate->forgetRow(id);
}

// A removal of many runs of rows comes as a reset: the selection of the
// rows that stay is kept by id, and a current row that went leaves the
// current on the row that stayed before it (else the first), as the item
// view does for a removal of one run. The rows that stay keep their kept
// heights, so the cost follows the rows removed and shown.
void ReviewList::keepSelectionAcrossReset()
{
    dropValueSelection();
    m_keptSelection = selectedIds();
    m_keptCurrent.reset();
    const QList<ScannedBook> &now = m_session.books();
    const QUuid current = idOf(currentIndex());
    qsizetype stayed = 0;
    std::optional<qsizetype> stayedBeforeCurrent;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QUuid id = m_model->book(row).id;
        if (id == current)
            stayedBeforeCurrent = stayed;
        if (stayed < now.size() && now[stayed].id == id)
            ++stayed;
        else
            m_delegate->forgetRow(id);
    }
    // Anything but the rows before less some of them is a new list.
    m_removalOnly = stayed == now.size();
    if (!stayedBeforeCurrent || now.isEmpty())
        return;
    const qsizetype at = *stayedBeforeCurrent;
    if (at < now.size() && now[at].id == current)
        m_keptCurrent = current;
    else
        m_keptCurrent = now[std::max<qsizetype>(0, at - 1)].id;
}

void ReviewList::restoreSelectionAfterReset()
{
    if (!std::exchange(m_removalOnly, false))
        m_delegate->forgetRows();
    const QSet<QUuid> selection = std::exchange(m_keptSelection, {});
    if (const auto current = std::exchange(m_keptCurrent, std::nullopt)) {
        const QModelIndex index = m_model->indexOf(*current);
        if (index.isValid())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    if (!selection.isEmpty())
        selectIds(selection);
    updateEmptyText();
}

void ReviewList::updateEmptyText()
{
    m_empty->setVisible(m_model->rowCount() == 0);
}

// The spinners turn while one is painted; the timer stops once none was
// painted during a whole step.
void ReviewList::spinnerTick()
{
    if (!m_spinnerShown) {
        m_spinnerTimer.stop();
        return;
    }
    m_spinnerShown = false;
    m_spinnerStep = (m_spinnerStep + 1) % ActivityIndicator::spokes;
    viewport()->update();
}

bool ReviewList::event(QEvent *event)
{
    // Return on a row opens its editor; a screen-wide default action on
    // Return must not take it first.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && currentIndex().isValid()) {
            event->accept();
            return true;
        }
    }
    return QListView::event(event);
}

void ReviewList::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace) {
        removeSelection();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        const QString text = selectedValueText();
        if (text.isEmpty())
            copySelection();
        else
            QGuiApplication::clipboard()->setText(text);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && currentIndex().isValid()) {
        emit editRequested(idOf(currentIndex()));
        return;
    }
    QListView::keyPressEvent(event);
}

// A left press on a value's text is held back: a drag from it selects text
// in the value, a release without a drag is a click on the row, handed to
// the item view with the press, so plain, Ctrl and Shift clicks select as
// anywhere on the row. The right button only opens the row's menu, with
// RowMenu's selection rule.
void ReviewList::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    m_valuePress.reset();
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(at);
        if (index.isValid())
            prepareRowMenu(index);
        event->accept();
        return;
    }
    const QModelIndex index = event->button() == Qt::LeftButton ? indexAt(at) : QModelIndex();
    if (index.isValid()) {
        const QPoint inRow = at - visualRect(index).topLeft();
        if (const auto value = drawingOf(index).valueAt(inRow)) {
            m_valuePress.reset(new ValuePress {
                std::unique_ptr<QMouseEvent>(static_cast<QMouseEvent *>(event->clone())), index,
                *value});
            setFocus(Qt::MouseFocusReason);
            event->accept();
            return;
        }
    }
    dropValueSelection();
    QListView::mousePressEvent(event);
}

void ReviewList::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_valuePress) {
        QListView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    if (!m_valuePress->dragging) {
        const QPoint moved = at - m_valuePress->press->position().toPoint();
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return;
        m_valuePress->dragging = true;
        dropValueSelection();
        m_delegate->valueSelection =
            ReviewRowDelegate::ValueSelection {idOf(m_valuePress->row), m_valuePress->at};
    }
    updateValueSelection(at);
}

void ReviewList::updateValueSelection(const QPoint &position)
{
    const QModelIndex index = m_valuePress->row;
    auto &selected = m_delegate->valueSelection;
    if (!index.isValid() || !selected)
        return;
    const QRect row = visualRect(index);
    RowDrawing::Selection &selection = selected->selection;
    selection.cursor = drawingOf(index).positionIn(selection.value, position - row.topLeft());
    viewport()->update(row);
}

void ReviewList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    const std::unique_ptr<ValuePress> press = std::move(m_valuePress);
    if (!press || event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    if (press->dragging) {
        event->accept();
        return;
    }
    dropValueSelection();
    QListView::mousePressEvent(press->press.get());
    QListView::mouseReleaseEvent(event);
}

// A double click opens the row's editor wherever it lands, on a value too.
void ReviewList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index =
        event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    if (!index.isValid()) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    emit editRequested(idOf(index));
}

void ReviewList::contextMenuEvent(QContextMenuEvent *event)
{
    const bool mouse = event->reason() == QContextMenuEvent::Mouse;
    const QModelIndex index =
        mouse ? indexAt(viewport()->mapFrom(this, event->pos())) : currentIndex();
    if (!index.isValid())
        return;
    prepareRowMenu(index);
    const QPoint at =
        mouse ? event->globalPos() : viewport()->mapToGlobal(visualRect(index).center());
    const std::unique_ptr<QMenu> menu(rowMenu(idOf(index), this));
    menu->exec(at);
}

void ReviewList::dropValueSelection()
{
    if (!m_delegate->valueSelection)
        return;
    const QRect row = rowRect(m_delegate->valueSelection->row);
    m_delegate->valueSelection.reset();
    viewport()->update(row);
}

// Also called when the viewport alone changes size (a scroll bar comes or
// goes): the rows wrap their texts to the viewport's width.
void ReviewList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    m_empty->setGeometry(viewport()->geometry());
    if (m_delegate->setRowWidth(viewport()->width()))
        scheduleDelayedItemsLayout();
}

void ReviewList::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    RowFocus::reportAfterFocusIn(this);
}

void ReviewList::copySelection() const
{
    const QSet<QUuid> selected = selectedIds();
    QStringList texts;
    for (int row = 0; row < m_model->rowCount() && texts.size() < selected.size(); ++row) {
        const ScannedBook &book = m_model->book(row);
        if (!selected.contains(book.id))
            continue;
        const BookMetadata *record = book.metadata();
        texts.append(record ? ExportPreview::plainText(*record) : accessibleText(book));
    }
    if (!texts.isEmpty())
        QGuiApplication::clipboard()->setText(texts.join(QStringLiteral("\n\n")));
}
