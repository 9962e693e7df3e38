#include "BookListView.h"

#include "BookListModel.h"
#include "BookRowDelegate.h"
#include "MotionPreference.h"
#include "RowMenu.h"
#include "Style.h"
#include "model/Announcer.h"
#include "model/ScanSession.h"

#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

constexpr int bounceMilliseconds = 500;
constexpr qreal bounceHeight = 5;

// A failed row's "Retry". The style outlines a button that has the keyboard
// focus in the selection's colour, which its selected row is painted in: a
// ring inside the button shows the focus on any row.
class RetryButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPushButton::paintEvent(event);
        if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
            return;
        QPainter painter(this);
        Style::paintFocusRing(painter, rect(), Style::focusRing(palette(), false));
    }
};

} // namespace

BookListView::BookListView(ScanSession &session, Announcer &announcer, MotionPreference &motion,
                           QWidget *parent)
    : Base(session, new BookListModel(session), tr("No books scanned yet"), parent)
    , m_announcer(announcer)
    , m_motion(motion)
    , m_delegate(new BookRowDelegate(this))
    , m_flashing(session.flashing())
    , m_bouncedCounts(session.flashCounts())
{
    setAccessibleName(tr("Scanned books"));
    // Rows are of one height until a text needs a second line: see fitRow.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    m_delegate->iconLift = [this](const QUuid &id) { return iconLift(id); };
    m_delegate->spinnerStep = [this] { return m_spinnerStep; };
    setItemDelegate(m_delegate);

    m_spinnerTimer.setInterval(80);
    connect(&m_spinnerTimer, &QTimer::timeout, this, [this] {
        m_spinnerStep = (m_spinnerStep + 1) % 12;
        viewport()->update();
    });

    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &first) {
        rowChanged(first.row());
        syncRetryButtons();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &BookListView::resetRows);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &BookListView::syncRetryButtons);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &BookListView::syncRetryButtons);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit editRequested(idOf(index)); });
    connect(&session, &ScanSession::flashingChanged, this, &BookListView::flashingChanged);
    connect(&session, &ScanSession::flashCountsChanged, this, &BookListView::flashCountsChanged);
    resetRows();
}

QPushButton *BookListView::retryButton(const QUuid &id) const
{
    const QPersistentModelIndex index = m_retryRows.value(id);
    return index.isValid() ? qobject_cast<QPushButton *>(indexWidget(index)) : nullptr;
}

void BookListView::removeSelection()
{
    const QSet<QUuid> ids = selectedIds();
    if (!ids.isEmpty())
        m_session.remove(ids);
}

void BookListView::removeFromRow(const QUuid &id)
{
    m_session.remove(RowMenu::rowsTaken(selectedIds(), id));
}

QMenu *BookListView::rowMenu(const QUuid &id, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    connect(menu->addAction(tr("Edit…")), &QAction::triggered, this,
            [this, id] { emit editRequested(id); });
    connect(menu->addAction(tr("Remove")), &QAction::triggered, this,
            [this, id] { removeFromRow(id); });
    return menu;
}

QWidget *BookListView::rowChild(const QUuid &id) const
{
    return retryButton(id);
}

// Only rows near the view and the current row have a button: a short search.
QModelIndex BookListView::rowOfWidget(const QWidget *widget) const
{
    for (const QPersistentModelIndex &index : m_retryRows) {
        if (widget && index.isValid() && indexWidget(index) == widget)
            return index;
    }
    return {};
}

// Also called when the viewport alone changes size (a scroll bar comes or
// goes): the rows wrap their texts to the viewport's width.
void BookListView::resizeEvent(QResizeEvent *event)
{
    Base::resizeEvent(event);
    followViewportWidth();
    syncRetryButtons();
}

// The item view sizes the viewport here too, without a resize event when the
// list is first shown.
void BookListView::updateGeometries()
{
    Base::updateGeometries();
    followViewportWidth();
}

// The rows span the width they were laid out for, and the "Retry" buttons
// keep to its right end: a layout made for another width (a scroll bar since
// gone) leaves them short of the viewport.
void BookListView::followViewportWidth()
{
    if (!m_delegate->setRowWidth(viewport()->width()))
        return;
    fitRows();
    scheduleDelayedItemsLayout();
}

// The duplicate reaction: the row is selected alone and brought to the
// middle while the session highlights it.
void BookListView::flashingChanged()
{
    const std::optional<QUuid> previous = std::exchange(m_flashing, m_session.flashing());
    if (m_flashing) {
        const QModelIndex index = m_model->indexOf(*m_flashing);
        if (index.isValid()) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            scrollTo(index, QAbstractItemView::PositionAtCenter);
        }
        m_announcer.announce(tr("Already scanned"), true);
    } else if (previous && selectedIds() == QSet<QUuid> {*previous}) {
        clearSelection();
    }
}

void BookListView::flashCountsChanged()
{
    const QHash<QUuid, std::int64_t> &counts = m_session.flashCounts();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (m_bouncedCounts.value(it.key()) == it.value())
            continue;
        m_bouncedCounts[it.key()] = it.value();
        QVariantAnimation *&bounce = m_bounces[it.key()];
        if (!bounce) {
            bounce = new QVariantAnimation(this);
            bounce->setStartValue(0.0);
            bounce->setEndValue(1.0);
            bounce->setDuration(bounceMilliseconds);
            connect(bounce, &QVariantAnimation::valueChanged, viewport(),
                    qOverload<>(&QWidget::update));
        }
        bounce->stop();
        bounce->start();
    }
}

qreal BookListView::iconLift(const QUuid &id) const
{
    const QVariantAnimation *bounce = m_bounces.value(id);
    if (!bounce || bounce->state() != QAbstractAnimation::Running)
        return 0;
    return bounceHeight * std::sin(std::numbers::pi * bounce->currentValue().toReal());
}

void BookListView::rowsInserted(const QModelIndex &parent, int first, int last)
{
    Base::rowsInserted(parent, first, last);
    for (int row = first; row <= last; ++row)
        rowChanged(row);
    syncRetryButtons();
}

void BookListView::rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        m_looking.remove(m_model->book(row).id);
        m_delegate->forgetRow(m_model->book(row).id);
    }
    Base::rowsAboutToBeRemoved(parent, first, last);
    updateSpinner();
}

// Keeps the spinner and the rows' heights in step with one row's state.
void BookListView::rowChanged(int row)
{
    const ScannedBook &book = m_model->book(row);
    if (BookListModel::kind(book) == BookListModel::RowKind::looking)
        m_looking.insert(book.id);
    else
        m_looking.remove(book.id);
    updateSpinner();
    m_delegate->forgetRow(book.id);
    fitRow(row);
}

// While every row has the standard height the list lays its rows out without
// asking each for its height, which keeps a change cheap in a long list; the
// first row that needs more room ends that until the width or the fonts
// change.
void BookListView::fitRow(int row)
{
    if (uniformItemSizes() && isTall(row)) {
        setUniformItemSizes(false);
        scheduleDelayedItemsLayout();
    }
}

void BookListView::fitRows()
{
    bool tall = false;
    for (int row = 0; row < m_model->rowCount() && !tall; ++row)
        tall = isTall(row);
    if (!tall && uniformItemSizes())
        return;
    setUniformItemSizes(!tall);
    scheduleDelayedItemsLayout();
}

// The rows are laid out anew even when they stay of one size: that size
// changed.
void BookListView::fontsChanged()
{
    m_delegate->forgetFonts();
    fitRows();
    scheduleDelayedItemsLayout();
}

bool BookListView::isTall(int row) const
{
    return m_delegate->isTall(m_model->index(row));
}

bool BookListView::isFailed(int row) const
{
    return BookListModel::kind(m_model->book(row)) == BookListModel::RowKind::failed;
}

// The rows in view and a few on either side; while the list has no layout
// yet (hidden), the first rows.
std::pair<int, int> BookListView::rowsNearView() const
{
    constexpr int margin = 4;
    constexpr int unlaidRows = 40;
    const int count = m_model->rowCount();
    const QModelIndex top = indexAt(QPoint(0, 0));
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    const int first = top.isValid() ? top.row() : 0;
    int last = bottom.isValid() ? bottom.row() : count - 1;
    if (!top.isValid())
        last = std::min(last, unlaidRows);
    return {std::max(0, first - margin), std::min(count - 1, last + margin)};
}

// A failed row shows a "Retry" button, a widget over the row. Only rows near
// the view have one: the item view lays out every such widget on each change,
// so a long list with many failed rows grew slower with every book added.
// The current row keeps its button wherever it lies: it is the list's next
// Tab stop, and the only row whose button may have the focus.
void BookListView::syncRetryButtons()
{
    const auto [first, last] = rowsNearView();
    const QModelIndex current = currentIndex();
    for (auto it = m_retryRows.begin(); it != m_retryRows.end();) {
        const QPersistentModelIndex &index = it.value();
        QWidget *button = index.isValid() ? indexWidget(index) : nullptr;
        const bool near = index.row() >= first && index.row() <= last;
        if (button && isFailed(index.row()) && (near || index == current)) {
            ++it;
            continue;
        }
        if (button) {
            // The focus stays in the list rather than going nowhere with
            // the button (Space on "Retry" turns its row to looking).
            if (button->hasFocus())
                setFocus(Qt::OtherFocusReason);
            setIndexWidget(index, nullptr);
        }
        it = m_retryRows.erase(it);
    }
    for (int row = first; row <= last; ++row) {
        if (isFailed(row) && !m_retryRows.contains(m_model->book(row).id))
            addRetryButton(row);
    }
    if (current.isValid() && isFailed(current.row())
        && !m_retryRows.contains(m_model->book(current.row()).id))
        addRetryButton(current.row());
    updateRowWidgets();
}

void BookListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Base::currentChanged(current, previous);
    syncRetryButtons();
}

void BookListView::addRetryButton(int row)
{
    const ScannedBook &book = m_model->book(row);
    const QModelIndex index = m_model->index(row);
    auto *retry = new RetryButton(tr("Retry"));
    retry->setAccessibleName(tr("Retry looking up %1").arg(book.isbn));
    connect(retry, &QPushButton::clicked, this, [this, id = book.id] { m_session.retry(id); });
    setIndexWidget(index, retry);
    m_retryRows.insert(book.id, index);
}

void BookListView::resetRows()
{
    m_looking.clear();
    m_delegate->forgetRows();
    setUniformItemSizes(true);
    for (int row = 0; row < m_model->rowCount(); ++row)
        rowChanged(row);
    syncRetryButtons();
    updateSpinner();
}

void BookListView::updateSpinner()
{
    if (m_looking.isEmpty())
        m_spinnerTimer.stop();
    else if (!m_spinnerTimer.isActive())
        m_spinnerTimer.start();
}
