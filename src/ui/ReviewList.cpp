#include "ReviewList.h"

#include "ActivityIndicator.h"
#include "BookListModel.h"
#include "ExportPreview.h"
#include "ReviewRowDelegate.h"

#include "model/ScanSession.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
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
    QPoint pressedAt;
    QPersistentModelIndex row;
    RowDrawing::Selection at;
    bool dragging = false;
};

ReviewList::ReviewList(ScanSession &session, QWidget *parent)
    : RowListView(session, new ReviewListModel(session), tr("No books to export"), parent)
    , m_delegate(new ReviewRowDelegate(this))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(tr("Books"));
    m_delegate->spinnerStep = [this] { return m_spinnerStep; };
    m_delegate->spinnerPainted = [this] {
        m_spinnerShown = true;
        if (!m_spinnerTimer.isActive())
            m_spinnerTimer.start();
    };
    setItemDelegate(m_delegate);
    // Some room above the first row.
    setViewportMargins(0, 8, 0, 0);

    m_spinnerTimer.setInterval(ActivityIndicator::stepMilliseconds);
    connect(&m_spinnerTimer, &QTimer::timeout, this, &ReviewList::spinnerTick);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ReviewList::rowChanged);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &ReviewList::dropValueSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        dropValueSelection();
        emit selectedIdsChanged();
    });
}

ReviewList::~ReviewList() = default;

QRect ReviewList::rowRect(const QUuid &id) const
{
    return visualRect(m_model->indexOf(id));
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

void ReviewList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace) {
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
    RowListView::keyPressEvent(event);
}

// A left press on a value's text selects its row as a press anywhere on the
// row does, plain, Ctrl and Shift alike, whether it ends as a click or as a
// drag: a drag over the text selects that text, for Ctrl+C, and Delete then
// takes the book the user was working in.
void ReviewList::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    m_valuePress.reset();
    const QModelIndex index = event->button() == Qt::LeftButton ? indexAt(at) : QModelIndex();
    if (index.isValid()) {
        const QPoint inRow = at - visualRect(index).topLeft();
        if (const auto value = drawingOf(index).valueAt(inRow)) {
            dropValueSelection();
            m_valuePress.reset(new ValuePress {at, index, *value});
            setFocus(Qt::MouseFocusReason);
            clickRow(event);
            return;
        }
    }
    if (event->button() != Qt::RightButton)
        dropValueSelection();
    RowListView::mousePressEvent(event);
}

void ReviewList::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_valuePress) {
        RowListView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    if (!m_valuePress->dragging) {
        const QPoint moved = at - m_valuePress->pressedAt;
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

// The row was selected at the press; what follows is the text's.
void ReviewList::mouseReleaseEvent(QMouseEvent *event)
{
    const std::unique_ptr<ValuePress> press = std::move(m_valuePress);
    if (press && event->button() == Qt::LeftButton)
        event->accept();
    else
        RowListView::mouseReleaseEvent(event);
}

// The press on a value, as the item view takes a click there: its own rule
// selects, with the press's modifiers. Its later scroll of a row partly out
// of view is left out: the text under a drag must stay put.
void ReviewList::clickRow(QMouseEvent *press)
{
    QMouseEvent release(QEvent::MouseButtonRelease, press->position(), press->globalPosition(),
                        press->button(), press->buttons() & ~press->button(), press->modifiers(),
                        press->pointingDevice());
    const bool autoScroll = hasAutoScroll();
    setAutoScroll(false);
    QListView::mousePressEvent(press);
    QListView::mouseReleaseEvent(&release);
    setAutoScroll(autoScroll);
}

// A double click opens the row's editor wherever it lands, on a value too.
void ReviewList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index =
        event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    if (!index.isValid()) {
        RowListView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    emit editRequested(idOf(index));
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
    RowListView::resizeEvent(event);
    if (m_delegate->setRowWidth(viewport()->width()))
        scheduleDelayedItemsLayout();
}

void ReviewList::forgetRow(const QUuid &id)
{
    m_delegate->forgetRow(id);
}

void ReviewList::forgetRows()
{
    m_delegate->forgetRows();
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
