/*
 * Builds the review screen: the list, a divider and a bottom bar with Back, the count, a status
 * line, Remove, Done and an Export menu. ReviewState holds the selection and the export results.
 * refresh() copies the list's selection into it and sets every bar widget from it; it runs on each
 * selection change, each session change and after exports and removals. An export takes its scope
 * from the current state, runs the file dialogs and stores the outcome. It then announces any new
 * message and, after a partial export, asks whether to remove the exported rows.
 */
#include "ReviewView.h"

#include "BookEditForm.h"
#include "BusyCursorChooser.h"
#include "Decoration.h"
#include "EditSheet.h"
#include "ReturnKey.h"
#include "ReviewList.h"
#include "Style.h"
#include "Symbols.h"

#include "model/Announcer.h"
#include "model/ScanSession.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Menu and button texts treat "&" as a mnemonic; display names are data.
QString menuText(QString text)
{
    // Doubling each ampersand makes it show literally: "R&D" becomes "R&&D".
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

ReviewView::ReviewView(const WindowContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list = new ReviewList(context.session, this);
    m_list->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_list, 1);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    Decoration::mark(divider);
    layout->addWidget(divider);
    layout->addWidget(makeBottomBar());

    connect(m_list, &ReviewList::selectedIdsChanged, this, &ReviewView::refresh);
    connect(m_list, &ReviewList::editRequested, this, &ReviewView::edit);
    connect(m_list, &ReviewList::removeRequested, this, &ReviewView::remove);
    connect(m_list, &ReviewList::deleteRequested, this, &ReviewView::removeSelected);
    // Lookups still running change rows: the count, the scope and the menu
    // follow, after the list (connected first) has taken the change.
    connect(&context.session, &ScanSession::booksChanged, this, &ReviewView::refresh);
    // Sets the bar once before any signal arrives.
    refresh();
    // Focus given to the screen goes on to the list.
    setFocusProxy(m_list);
}

const QList<ExportService::Format> &ReviewView::primaryFormats()
{
    using ExportService::Format;
    static const QList<Format> formats {Format::ris, Format::bibtex, Format::xlsx, Format::csv};
    return formats;
}

QWidget *ReviewView::makeBottomBar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 10, 10, 10);

    m_back = new QPushButton(
        Symbols::icon(Symbols::Symbol::chevronLeft, palette().color(QPalette::ButtonText)),
        tr("Back"), bar);
    connect(m_back, &QPushButton::clicked, this, &ReviewView::backRequested);
    layout->addWidget(m_back);

    m_count = new QLabel(bar);
    m_count->setTextFormat(Qt::PlainText);
    QFont countFont = Style::callout();
    countFont.setWeight(QFont::Medium);
    m_count->setFont(countFont);
    layout->addWidget(m_count);

    m_status = new QLabel(bar);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(Style::callout());
    m_status->setWordWrap(true);
    Style::setTextColor(*m_status, Style::secondary(palette()));
    // The status takes the free room: it is the bar's flexible part.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_status, 1);

    m_remove = new QPushButton(bar);
    connect(m_remove, &QPushButton::clicked, this, &ReviewView::removeSelected);
    layout->addWidget(m_remove);

    m_done = new QPushButton(tr("Done"), bar);
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &ReviewView::done);
    layout->addWidget(m_done);
    // Return that the list or a focused button does not take presses "Done"
    // while it shows.
    ReturnKey::install(this, m_done);

    m_export = new QPushButton(bar);
    m_export->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_export->setMenu(makeExportMenu(m_export));
    layout->addWidget(m_export);
    return bar;
}

QMenu *ReviewView::makeExportMenu(QWidget *parent)
{
    using ExportService::Format;
    auto *menu = new QMenu(parent);
    for (const Format format : primaryFormats()) {
        // Only XLSX and CSV get a submenu that can also append to an existing file; each other
        // primary format is a single new-file item.
        if (format != Format::xlsx && format != Format::csv) {
            addFormat(menu, format);
            continue;
        }
        QMenu *sub = menu->addMenu(menuText(format.displayName()));
        connect(sub->addAction(tr("New File…")), &QAction::triggered, this,
                [this, format] { runExport(Destination::newFile, format); });
        connect(sub->addAction(tr("Add to Existing File…")), &QAction::triggered, this,
                [this, format] { runExport(Destination::existingFile, format); });
    }
    QMenu *more = menu->addMenu(tr("More…"));
    for (const Format format : Format::moreFormats())
        addFormat(more, format);
    return menu;
}

void ReviewView::addFormat(QMenu *menu, ExportService::Format format)
{
    QAction *action = menu->addAction(menuText(tr("%1…").arg(format.displayName())));
    connect(action, &QAction::triggered, this,
            [this, format] { runExport(Destination::newFile, format); });
}

void ReviewView::runExport(Destination destination, ExportService::Format format)
{
    // The scope is taken before any dialog opens; the same scope is later passed to takeOutcome.
    const ExportScope scope = m_state.exportScope(m_context.session.books());
    std::optional<ExportService::Outcome> outcome;
    // Tracks whether this screen survives the dialogs, so no member is touched once it is gone.
    const QPointer<ReviewView> alive(this);
    {
        // The chooser and its busy wrapper live only in this block, so both end before the
        // screen's state is touched again.
        const auto chooser = m_context.fileChooser(window());
        // Without a chooser there is no dialog and no export, and the state is left alone.
        if (!chooser)
            return;
        BusyCursorChooser busy(*chooser);
        // The dialogs run a nested event loop, in which the screen may go.
        outcome = destination == Destination::newFile
            ? ExportService::exportBooks(scope.records, format, busy)
            : ExportService::addToExistingFile(scope.records, format, busy);
    }
    if (!alive)
        return;
    // Only a new message is announced; a cancelled export announces nothing.
    if (const auto text = m_state.takeOutcome(outcome, scope))
        m_context.announcer.announce(*text, false);
    // Shows Done and the outcome's status text.
    refresh();
    if (m_state.askingToClear)
        askToRemoveExported();
}

void ReviewView::askToRemoveExported()
{
    // A question left from an earlier export is closed, so only one is up at a time.
    if (m_removeDialog)
        m_removeDialog->close();
    // The question is the box's text: a window title may not show at all.
    auto *dialog = new QMessageBox(QMessageBox::Question, QString(),
                                   tr("Remove the %n exported books from the list?", nullptr,
                                      int(m_state.justExported.size())),
                                   QMessageBox::NoButton, this);
    dialog->setInformativeText(tr("The books you didn't export stay in the list."));
    dialog->setTextFormat(Qt::PlainText);
    QPushButton *removeButton = dialog->addButton(tr("Remove"), QMessageBox::DestructiveRole);
    QPushButton *keep = dialog->addButton(tr("Keep"), QMessageBox::RejectRole);
    // Keep is both the default and the escape button, so neither Return nor Escape removes rows.
    dialog->setDefaultButton(keep);
    dialog->setEscapeButton(keep);
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once and the dialog deletes itself when closed. The answer arrives through
    // buttonClicked.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QMessageBox::buttonClicked, this, [this, removeButton](auto *clicked) {
        m_state.askingToClear = false;
        if (clicked == removeButton)
            removeExported();
    });
    // Closing the box without pressing a button still clears the flag.
    connect(dialog, &QDialog::finished, this, [this] { m_state.askingToClear = false; });
    m_removeDialog = dialog;
    dialog->open();
}

void ReviewView::removeSelected()
{
    m_context.session.remove(m_state.selection);
}

void ReviewView::remove(const QUuid &id)
{
    m_context.session.remove(m_state.idsToRemove(id));
}

void ReviewView::removeExported()
{
    m_context.session.remove(m_state.justExported);
    // The selection is trimmed by the exported ids and pushed back to the list, so the rows that
    // stay keep their selection.
    m_state.exportedRemoved();
    m_list->selectIds(m_state.selection);
    refresh();
}

void ReviewView::done()
{
    // Done ends the session: its books are cleared, then the screen asks to go back.
    m_context.session.clear();
    emit backRequested();
}

void ReviewView::edit(const QUuid &id)
{
    editInSheet(m_editSheet, m_context.session, id, window());
}

BookEditForm *ReviewView::editSheet() const
{
    return m_editSheet;
}

void ReviewView::refresh()
{
    // The list is the source of the selection, and every text below derives from it, so it is read
    // first.
    m_state.selection = m_list->selectedIds();
    const ExportScope scope = m_state.exportScope(m_context.session.books());
    m_count->setText(m_state.countText(m_context.session.books().size()));
    m_status->setText(m_state.statusText());
    m_remove->setText(m_state.removeTitle());
    m_remove->setEnabled(m_state.canRemove());
    // Done shows only once an export or append has succeeded during this visit.
    m_done->setVisible(m_state.exported);
    m_export->setText(m_state.exportTitle());
    // Export is enabled only when the scope holds at least one found book.
    m_export->setEnabled(ReviewState::canExport(scope));
}
