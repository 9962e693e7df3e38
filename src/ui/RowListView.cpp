#include "RowListView.h"

#include "BookListModel.h"
#include "RowFocus.h"
#include "RowMenu.h"

#include "model/ScanSession.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <utility>

RowListView::RowListView(ScanSession &session, BookListModel *model, const QString &emptyText,
                         QWidget *parent)
    : QListView(parent)
    , m_session(session)
    , m_model(model)
    , m_emptyText(new QLabel(emptyText, this))
{
    // Before anything that tells accessibility about the list (its name):
    // the first query makes and keeps the list's interface for good.
    RowListAccessible::install();
    m_model->setParent(this);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(m_model);

    // A child of the list over its viewport rather than inside it, so that
    // the list's accessible can offer it while there are no rows.
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The secondary colour, as Style::secondary takes it from the palette.
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);

    // After setModel: the item view's own reset comes first.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &RowListView::updateEmptyText);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &RowListView::updateEmptyText);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &RowListView::keepSelectionAcrossReset);
    connect(m_model, &QAbstractItemModel::modelReset, this,
            &RowListView::restoreSelectionAfterReset);
    updateEmptyText();
}

// By the selection's ranges: QItemSelectionModel::selectedRows() and
// selectedIndexes() copy every range for every selected row, which grows as
// the square of a scattered selection.
QSet<QUuid> RowListView::selectedIds() const
{
    QSet<QUuid> ids;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            ids.insert(m_model->book(row).id);
    }
    return ids;
}

// One range per run of selected rows, set at once.
void RowListView::selectIds(const QSet<QUuid> &ids)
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

QUuid RowListView::idOf(const QModelIndex &index) const
{
    return index.isValid() ? m_model->book(index.row()).id : QUuid();
}

void RowListView::prepareRowMenu(const QModelIndex &index)
{
    selectionModel()->setCurrentIndex(index, RowMenu::pressCommand(selectedIds(), idOf(index)));
}

int RowListView::rowCount() const
{
    return m_model->rowCount();
}

QUuid RowListView::idAt(int row) const
{
    return m_model->book(row).id;
}

int RowListView::rowOf(const QUuid &id) const
{
    return m_model->indexOf(id).row();
}

// The rows' heights come from the application's fonts, which a new desktop
// font or theme changes. A theme's font arrives without a font event, before
// its style change.
bool RowListView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
        fontsChanged();
        break;
    default:
        break;
    }
    return QListView::event(event);
}

void RowListView::fontsChanged()
{
    forgetRows();
    scheduleDelayedItemsLayout();
}

void RowListView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Delete) {
        removeSelection();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// The right button only opens the row's menu: its selection rule is
// prepareRowMenu's, whatever the item view would make of the press and
// release.
void RowListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        prepareRowMenu(index);
    event->accept();
}

void RowListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        event->accept();
    else
        QListView::mouseReleaseEvent(event);
}

// From the mouse the menu is for the row under the pointer; from the keyboard
// for the current row, scrolled into view first and the menu opened on it,
// so the user sees the book its items act on. A mouse's event comes from the
// viewport, already in its coordinates, and a keyboard's from the list or a
// row's widget, at that widget: the global position is the one point that
// means the same on every path, whatever frame and margins the list has.
void RowListView::contextMenuEvent(QContextMenuEvent *event)
{
    const bool mouse = event->reason() == QContextMenuEvent::Mouse;
    const QModelIndex index =
        mouse ? indexAt(viewport()->mapFromGlobal(event->globalPos())) : currentIndex();
    if (!index.isValid())
        return;
    prepareRowMenu(index);
    QMenu *menu = rowMenu(idOf(index), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (mouse) {
        menu->popup(event->globalPos());
        return;
    }
    scrollTo(index);
    menu->popup(keyboardMenuPosition(index, menu->sizeHint()));
}

// The row's part in view: a row taller than the view has its middle outside
// it.
QPoint RowListView::keyboardMenuPosition(const QModelIndex &index, QSize menu) const
{
    QRect shown = visualRect(index) & viewport()->rect();
    if (shown.isEmpty())
        shown = viewport()->rect();
    const QRect row(viewport()->mapToGlobal(shown.topLeft()), shown.size());
    const QScreen *screen = QGuiApplication::screenAt(row.center());
    if (!screen)
        screen = this->screen();
    return RowMenu::keyboardPosition(row, menu, screen->availableGeometry());
}

void RowListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    m_emptyText->setGeometry(viewport()->geometry());
}

void RowListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    RowFocus::reportAfterFocusIn(this);
}

void RowListView::updateEmptyText()
{
    m_emptyText->setVisible(m_model->rowCount() == 0);
}

// A removal of many runs of rows comes as a reset: the selection of the
// rows that stay is kept by id, and a current row that went leaves the
// current on the row that stayed before it (else the first), as the item
// view does for a removal of one run. The rows that stay keep their cached
// layout, so the cost follows the rows removed and shown.
void RowListView::keepSelectionAcrossReset()
{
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
            forgetRow(id);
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

void RowListView::restoreSelectionAfterReset()
{
    if (!std::exchange(m_removalOnly, false))
        forgetRows();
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
