/*
 * Tests the review screen that lists scanned books for selection, export, copying and removal. The
 * ReviewState rules for export scope, bar texts and export outcomes are tested on their own,
 * without a view. The remaining tests drive a shown ReviewView with the mouse, the keyboard and
 * the accessibility interfaces. The Screen fixture fills the session with five rows in a fixed
 * order, found A, failed, found B, looking and found C, before it builds the view, so row numbers
 * and ISBN lists in the tests refer to that order. Its helpers map ISBNs to ids and rows, find
 * export menu items by their title path, and find points on a row's painted texts through
 * ReviewRowDelegate::drawing. Every export goes through the fixture's file chooser, whose answer
 * must be set before a menu item is triggered.
 */
#include "ReviewFixture.h"

#include "../export/SheetTestSupport.h"

#include "DesktopFont.h"
#include "FocusKeys.h"
#include "SampleISBN.h"
#include "model/StringTable.h"
#include "ui/BookEditForm.h"
#include "ui/BookListModel.h"
#include "ui/ClearableTextField.h"
#include "ui/ReviewList.h"
#include "ui/ReviewRowDelegate.h"
#include "ui/ReviewView.h"
#include "ui/Style.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using ExportService::Format;
using ExportService::Outcome;

namespace {

// Screen finds its rows by these ISBNs; each test refers to a row through the ISBN constant that
// names it.
const QString isbnA = u"9780306406157"_s;
const QString isbnB = u"9780262033848"_s;
const QString isbnC = u"9780131103627"_s;
const QString isbnFailed = u"9780201633610"_s;
const QString isbnLooking = u"9780596520687"_s;

ScannedBook found(const QString &title)
{
    // The metadata holds only a title, and the book's own text is that same title; each call makes
    // a new id.
    BookMetadata record;
    record.title = title;
    return {QUuid::createUuid(), title, ScannedBook::Found {record}};
}

ScannedBook failed()
{
    // A Failed book with a fresh id, for ReviewState tests that need no session.
    return {QUuid::createUuid(), u"failed"_s, ScannedBook::Failed {u"No match found"_s}};
}

QStringList titles(const QList<BookMetadata> &records)
{
    // Titles in record order, so a comparison also checks the order of an export scope.
    QStringList titles;
    for (const BookMetadata &record : records)
        titles.append(record.title);
    return titles;
}

// The menu item reached through the given titles, e.g. {"CSV", "New File…"}.
QAction *menuItem(QMenu *menu, const QStringList &path)
{
    // At each level the first item whose text matches the head of the path is used; later items
    // with the same text are never tried.
    for (QAction *action : menu->actions()) {
        if (action->text() != path.first())
            continue;
        if (path.size() == 1)
            return action;
        // For {"CSV", "New File…"} this finds CSV and looks in its submenu for "New File…". It
        // gives null when the path goes on past an item that has no submenu.
        return action->menu() ? menuItem(action->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

// A screen over five rows: three found (A, B, C), one failed, one looking.
struct Screen : ReviewFixture
{
    // Made only after the session is filled. As a member it is destroyed before the ReviewFixture
    // base, so the view never outlives the session it shows.
    std::unique_ptr<ReviewView> view;

    Screen()
    {
        addFound(isbnA, u"Alpha"_s);
        addFailed(isbnFailed);
        addFound(isbnB, u"Beta"_s);
        // With holdAnswers set while this ISBN is added, its lookup gets no answer, so it stays
        // the looking row; clearing the flag lets C be found.
        lookup.holdAnswers = true;
        session.add(isbnLooking);
        lookup.holdAnswers = false;
        addFound(isbnC, u"Gamma"_s);
        // Waits for three found books and five rows, so the view starts with the full list.
        QTRY_COMPARE(session.foundMetadata().size(), 3);
        QTRY_COMPARE(session.books().size(), 5);
        announcer.posted.clear(); // the lookups' own announcements
        view = std::make_unique<ReviewView>(context());
        // lengthen later shrinks the window to 360 high so that the rows scroll.
        view->resize(760, 620);
        view->show();
        view->activateWindow();
        // The view must be active for focus, key clicks and popup menus to work.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
    }

    QUuid idOf(const QString &isbn) const
    {
        // A linear search; the first book with the ISBN wins, and an unlisted ISBN gives a null
        // id.
        for (const ScannedBook &book : session.books()) {
            if (book.isbn == isbn)
                return book.id;
        }
        return {};
    }
    void select(const QStringList &isbns)
    {
        QSet<QUuid> ids;
        for (const QString &isbn : isbns)
            ids.insert(idOf(isbn));
        // An ISBN that is not listed adds a null id to the set.
        view->list()->selectIds(ids);
    }
    void choose(const QStringList &path)
    {
        QAction *action = menuItem(view->exportButton()->menu(), path);
        // On failure the path joined with " > " is reported and the action is not triggered.
        QVERIFY2(action, qPrintable(path.join(u" > "_s)));
        action->trigger();
    }
    QStringList isbns() const
    {
        QStringList isbns;
        // In session order, which is the order of the list.
        for (const ScannedBook &book : session.books())
            isbns.append(book.isbn);
        return isbns;
    }
    // The listed ISBNs in order, less those given.
    QStringList isbnsWithout(const QStringList &removed) const
    {
        QStringList remaining = isbns();
        for (const QString &isbn : removed)
            remaining.removeOne(isbn);
        return remaining;
    }
    // Whether any of the row lies in the list's visible area.
    bool shown(const QString &isbn) const
    {
        ReviewList *list = view->list();
        // True when any part of the row overlaps the viewport, not only when the whole row is in
        // view.
        return list->rowRect(idOf(isbn)).intersects(list->viewport()->rect());
    }
    QSet<QUuid> idsOf(const QStringList &isbns) const
    {
        QSet<QUuid> ids;
        for (const QString &isbn : isbns)
            ids.insert(idOf(isbn));
        return ids;
    }
    // The row as the list paints it.
    RowDrawing drawing(const QString &isbn) const
    {
        const QUuid id = idOf(isbn);
        // Measured at the row's current width, the same width the list paints at, so the text
        // boxes match what is on screen.
        return ReviewRowDelegate::drawing(*session.book(id), view->list()->rowRect(id).width());
    }
    QStringList texts(const QString &isbn) const
    {
        QStringList texts;
        for (const RowDrawing::Text &text : drawing(isbn).texts)
            texts.append(text.text);
        return texts;
    }
    // Four more found books after the five rows, in a window too short for
    // them all; the last one's ISBN.
    QString lengthen()
    {
        // Adds sampleISBN(0) to sampleISBN(3), found after the five rows.
        for (int n = 0; n < 4; ++n)
            addFound(sampleISBN(n), u"More %1"_s.arg(n));
        view->resize(760, 360);
        // Seven found books means three plus these four. A timeout only warns, and the test goes
        // on.
        if (!QTest::qWaitFor([this] { return session.foundMetadata().size() == 7; }))
            qWarning("the four books were not found");
        // Lets the list lay out its rows again for the new height before callers measure or
        // scroll.
        QCoreApplication::processEvents();
        return sampleISBN(3);
    }
    // A drag with the left button from one point of the viewport to
    // another, with the modifiers held throughout.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *viewport = view->list()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, from);
        // Two moves, to the midpoint and then to the end. The button argument is NoButton while
        // buttons holds LeftButton, which is how a move with the button held down is described.
        for (const QPoint at : {from + (to - from) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, modifiers);
            // Sent straight to the viewport so the held button and the modifiers go with each
            // move.
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, to);
    }
    // A point of the viewport on a text the row shows, a few pixels into it
    // or just past its end; the viewport is what the mouse reaches there.
    QPoint pointOn(const QString &isbn, const QString &shown, bool pastEnd = false) const
    {
        ReviewList *list = view->list();
        const QPoint row = list->rowRect(idOf(isbn)).topLeft();
        for (const RowDrawing::Text &text : drawing(isbn).texts) {
            if (text.text != shown)
                continue;
            // Either 2 pixels into the text, or its width plus 4 pixels to land just past its last
            // character.
            const qreal into = pastEnd ? QFontMetricsF(text.font).horizontalAdvance(shown) + 4 : 2;
            const QPoint at =
                row + (text.box.topLeft() + QPointF(into, text.box.height() / 2)).toPoint();
            const QPoint global = list->viewport()->mapToGlobal(at);
            // Only warns, so a covered point still shows up in the log when a later check fails.
            if (QApplication::widgetAt(global) != list->viewport())
                qWarning("something other than the list's viewport is under %s", qPrintable(shown));
            return at;
        }
        qWarning("no text %s in the row of %s", qPrintable(shown), qPrintable(isbn));
        // A null point when the row does not show that text.
        return {};
    }
};

} // namespace

class TestReviewView : public QObject
{
    Q_OBJECT

private slots:
    // When initTestCase fails, the remaining tests are skipped; they all compare texts from the
    // installed string table.
    void initTestCase() { QVERIFY(installStringTable()); }

    void exportScope_data()
    {
        // selected holds indexes into the five books built in exportScope; -1 becomes an id that
        // no book has.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<bool>("partial");

        // Rows: found A, failed, found B, looking, found C.
        QTest::newRow("no selection")
            << QList<int> {} << QStringList {u"A"_s, u"B"_s, u"C"_s} << false;
        // B is found but not selected, so the export is partial. The records follow list order,
        // not selection order: 4, 1, 0 gives A then C.
        QTest::newRow("two of three found and a failed one")
            << QList<int> {4, 1, 0} << QStringList {u"A"_s, u"C"_s} << true;
        // Every found row is selected, so the export is not partial even though unfound rows are
        // selected too.
        QTest::newRow("every found row and others")
            << QList<int> {0, 1, 2, 3, 4} << QStringList {u"A"_s, u"B"_s, u"C"_s} << false;
        // No found row is selected: there are no records, so nothing can be exported, yet the
        // scope is still partial.
        QTest::newRow("failed and looking only") << QList<int> {1, 3} << QStringList {} << true;
        QTest::newRow("a row no longer listed")
            << QList<int> {-1, 2} << QStringList {u"B"_s} << true;
    }

    void exportScope()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, records);
        QFETCH(bool, partial);
        const QList<ScannedBook> books {
            found(u"A"_s),
            failed(),
            found(u"B"_s),
            {QUuid::createUuid(), u"looking"_s, ScannedBook::Looking {}},
            found(u"C"_s)};
        ReviewState state;
        for (const int row : selected)
            state.selection.insert(row < 0 ? QUuid::createUuid() : books[row].id);
        const ExportScope scope = state.exportScope(books);
        QCOMPARE(titles(scope.records), records);
        // Only found books give records, and each record comes with its id.
        QCOMPARE(scope.ids.size(), records.size());
        QCOMPARE(scope.partial, partial);
        QCOMPARE(ReviewState::canExport(scope), !records.isEmpty());
        // The title depends only on whether anything is selected, not on whether a found row is.
        QCOMPARE(state.exportTitle(), selected.isEmpty() ? u"Export"_s : u"Export Selected"_s);
    }

    void outcomesChangeStateAndAnnounceNewMessagesOnce()
    {
        ReviewState state;
        // No records, one id and partial set; justExported must end up equal to these ids after a
        // success.
        const ExportScope partial {{}, {QUuid::createUuid()}, true};
        // A cancel gives nothing to announce and leaves the default status.
        QCOMPARE(state.takeOutcome(std::nullopt, partial), std::nullopt); // cancelled
        QCOMPARE(state.statusText(), u"Double-click a book to edit it."_s);

        const Outcome failure {u"Couldn't add to the file: broken"_s, false};
        QCOMPARE(state.takeOutcome(failure, partial), failure.message);
        QCOMPARE(state.statusText(), failure.message);
        // A failure shows its message but sets neither exported, askingToClear nor justExported.
        QVERIFY(!state.exported && !state.askingToClear && state.justExported.isEmpty());

        const Outcome success {u"Exported 1 book."_s, true};
        QCOMPARE(state.takeOutcome(success, partial), success.message);
        // A partial success sets askingToClear, which the view shows as the dialog asking to
        // remove the exported rows.
        QVERIFY(state.exported && state.askingToClear);
        QCOMPARE(state.justExported, partial.ids);

        state.askingToClear = false;
        // An empty scope is not partial, so askingToClear stays false, and the repeated text is
        // not announced.
        QCOMPARE(state.takeOutcome(success, ExportScope {}), std::nullopt); // same text
        QVERIFY(!state.askingToClear);
        QCOMPARE(state.justExported, partial.ids); // kept until the next partial export
        QCOMPARE(state.takeOutcome(failure, partial), failure.message);
        QVERIFY(state.exported); // stays for the visit
    }

    void barTexts()
    {
        ReviewState state;
        // countText says "book" for one and "books" otherwise, and adds the selected count only
        // when something is selected.
        QCOMPARE(state.countText(0), u"0 books"_s);
        QCOMPARE(state.countText(1), u"1 book"_s);
        QCOMPARE(state.removeTitle(), u"Remove"_s);
        QVERIFY(!state.canRemove());
        const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
        state.selection = {a};
        QCOMPARE(state.countText(5), u"5 books, 1 selected"_s);
        QCOMPARE(state.removeTitle(), u"Remove Selected"_s);
        state.selection = {a, b};
        QCOMPARE(state.countText(5), u"5 books, 2 selected"_s);
        const QUuid other = QUuid::createUuid();
        // An id outside the selection removes only itself.
        QCOMPARE(state.idsToRemove(other), QSet<QUuid> {other});
        // An id inside the selection removes the whole selection.
        QCOMPARE(state.idsToRemove(a), (QSet<QUuid> {a, b}));
    }

    void emptyList()
    {
        ReviewFixture fixture;
        ReviewView view(fixture.context());
        view.show();
        QCOMPARE(view.countLabel()->text(), u"0 books"_s);
        // With no rows, Remove and Export are off and Done is hidden.
        QVERIFY(!view.removeButton()->isEnabled());
        QVERIFY(!view.exportButton()->isEnabled());
        QVERIFY(view.doneButton()->isHidden());
        QVERIFY(view.list()->emptyText()->isVisible());
        // A screen reader finds the text as the list's only child.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.list());
        // The empty text is the list's one accessible child, and indexOfChild finds it again at 0.
        QCOMPARE(list->childCount(), 1);
        QCOMPARE(list->child(0)->text(QAccessible::Name), u"No books to export"_s);
        QCOMPARE(list->indexOfChild(list->child(0)), 0);
    }

    void exportsEveryFoundBookWithoutAsking()
    {
        Screen screen;
        QCOMPARE(screen.view->countLabel()->text(), u"5 books"_s);
        // With nothing selected the title is plain "Export" and it covers every found book.
        QCOMPARE(screen.view->exportButton()->text(), u"Export"_s);
        const QString path = screen.path(u"list.ris"_s);
        screen.fileChooser.answer = path;
        // The chooser answer set just above is what makes this export go ahead instead of being
        // cancelled.
        screen.choose({u"RIS…"_s});

        QCOMPARE(screen.fileChooser.saveRequests.size(), 1);
        // The proposed file name comes from the chosen format.
        QCOMPARE(screen.fileChooser.saveRequests.first().proposedName,
                 u"Varnelo Export (RIS).ris"_s);
        const QString ris = QString::fromUtf8(SheetTest::readFile(path));
        // Three records, one for each found book; the failed and looking rows are left out.
        QCOMPARE(ris.count(u"TY  - BOOK"_s), 3);
        QVERIFY(ris.indexOf(u"Alpha"_s) < ris.indexOf(u"Beta"_s));
        // The records keep list order.
        QVERIFY(ris.indexOf(u"Beta"_s) < ris.indexOf(u"Gamma"_s));
        QCOMPARE(screen.view->statusLabel()->text(), u"Exported 3 books."_s);
        QVERIFY(screen.view->doneButton()->isVisible());
        // A full export does not ask to remove rows.
        QVERIFY(!screen.view->removeExportedDialog());
        QCOMPARE(screen.announcer.posted.size(), 1);
        QCOMPARE(
            screen.announcer.posted.first(),
            (RecordingAnnouncer::Announcement {u"Exported 3 books."_s, Announcer::mediumPriority}));

        // The same message again is not announced again.
        screen.choose({u"More…"_s, u"BibLaTeX…"_s});
        // Its status message is the same as before, so nothing new is announced and no row is
        // removed.
        QCOMPARE(screen.announcer.posted.size(), 1);
        QCOMPARE(screen.session.books().size(), 5);
    }

    void partialExportAsksToRemoveTheExportedRows_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("Remove") << true;
        QTest::newRow("Keep") << false;
    }

    void partialExportAsksToRemoveTheExportedRows()
    {
        QFETCH(bool, remove);
        Screen screen;
        // Two found rows (A, C) and the failed one; B is left out, so the export is partial.
        screen.select({isbnA, isbnC, isbnFailed});
        QCOMPARE(screen.view->countLabel()->text(), u"5 books, 3 selected"_s);
        QCOMPARE(screen.view->exportButton()->text(), u"Export Selected"_s);
        QCOMPARE(screen.view->removeButton()->text(), u"Remove Selected"_s);
        const QString path = screen.path(u"list.xlsx"_s);
        screen.fileChooser.answer = path;
        // Both menu titles are needed: the Excel submenu, then its New File… item.
        screen.choose({u"Excel Workbook"_s, u"New File…"_s});

        QVERIFY(screen.view->doneButton()->isVisible());
        QMessageBox *dialog = screen.view->removeExportedDialog();
        QVERIFY(dialog);
        // Polls, since the dialog may open after the export returns.
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->text(), u"Remove the 2 exported books from the list?"_s);
        QCOMPARE(dialog->informativeText(), u"The books you didn't export stay in the list."_s);
        // Window-modal, so it blocks only the review window.
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);

        // The workbook holds the two selected books, read back by the
        // appender: adding them again adds nothing.
        QCOMPARE(ExportService::add({screen.session.books()[0].metadata()[0]}, path).message,
                 u"All of these books are already in list.xlsx."_s);
        // The independent check of the sheet runs only where Python with openpyxl is available.
        if (SheetTest::hasOpenpyxl()) {
            const auto dump =
                SheetTest::python(QString::fromUtf8(SheetTest::dumpFirstSheet), {path});
            QCOMPARE(dump.exitCode, 0);
            const QString rows = QString::fromUtf8(dump.out);
            QVERIFY(rows.contains(u"'Alpha'"_s) && rows.contains(u"'Gamma'"_s));
            QVERIFY(!rows.contains(u"'Beta'"_s));
        }

        const QString button = remove ? u"Remove"_s : u"Keep"_s;
        // Clicks the button whose text matches; QMessageBox gives no fixed order to its buttons.
        for (QAbstractButton *candidate : dialog->buttons()) {
            if (candidate->text() == button)
                candidate->click();
        }
        // Polls until the view drops its pointer to the dialog.
        QTRY_VERIFY(!screen.view->removeExportedDialog());
        if (remove) {
            // A and C are gone; the failed row, which was also selected, stays and stays selected.
            QCOMPARE(screen.isbns(), (QStringList {isbnFailed, isbnB, isbnLooking}));
            QCOMPARE(screen.view->state().selection, QSet<QUuid> {screen.idOf(isbnFailed)});
        } else {
            QCOMPARE(screen.session.books().size(), 5);
            // Keep leaves all three chosen rows selected.
            QCOMPARE(screen.view->state().selection.size(), 3);
        }
        // Done stays visible after either answer.
        QVERIFY(screen.view->doneButton()->isVisible());
    }

    void everyFoundRowSelectedDoesNotAsk()
    {
        Screen screen;
        // Every found row plus the looking one: not partial, so no question.
        screen.select({isbnA, isbnB, isbnC, isbnLooking});
        screen.fileChooser.answer = screen.path(u"list.csv"_s);
        screen.choose({u"CSV"_s, u"New File…"_s});
        QVERIFY(screen.view->doneButton()->isVisible());
        QVERIFY(!screen.view->removeExportedDialog());
    }

    void onlyUnfoundRowsSelectedDisablesTheMenu()
    {
        Screen screen;
        screen.select({isbnFailed, isbnLooking});
        QCOMPARE(screen.view->exportButton()->text(), u"Export Selected"_s);
        QVERIFY(!screen.view->exportButton()->isEnabled());
        // Export needs a found row, but Remove takes any selected row.
        QVERIFY(screen.view->removeButton()->isEnabled());
    }

    void cancelAndFailedAppend()
    {
        Screen screen;
        // The file chooser's answer was never set in this test.
        screen.choose({u"BibTeX…"_s}); // the chooser answers nothing: cancelled
        QCOMPARE(screen.fileChooser.saveRequests.size(), 1);
        QCOMPARE(screen.view->statusLabel()->text(), u"Double-click a book to edit it."_s);
        QVERIFY(screen.view->doneButton()->isHidden());
        QVERIFY(screen.announcer.posted.isEmpty());

        const QString broken = screen.path(u"broken.xlsx"_s);
        // A file with the right extension but content that is not a workbook makes the append
        // fail.
        QVERIFY(SheetTest::writeFile(broken, "not a workbook"));
        screen.fileChooser.answer = broken;
        screen.choose({u"Excel Workbook"_s, u"Add to Existing File…"_s});
        // Adding to an existing file asks for a file to open, not one to save.
        QCOMPARE(screen.fileChooser.openRequests.size(), 1);
        const QString message = screen.view->statusLabel()->text();
        QVERIFY2(message.startsWith(u"Couldn't add to the file: "_s), qPrintable(message));
        QCOMPARE(screen.announcer.posted.size(), 1);
        QCOMPARE(screen.announcer.posted.first().text, message);
        QVERIFY(screen.view->doneButton()->isHidden());
        QVERIFY(!screen.view->removeExportedDialog());
        // No override cursor is left set after the failure.
        QVERIFY(!QGuiApplication::overrideCursor()); // the busy cursor is gone
    }

    void removingRows()
    {
        Screen screen;
        screen.select({isbnA, isbnB});
        screen.view->remove(screen.idOf(isbnC)); // not selected: that row alone
        QCOMPARE(screen.isbns(), (QStringList {isbnA, isbnFailed, isbnB, isbnLooking}));
        screen.view->remove(screen.idOf(isbnA)); // selected: the whole selection
        // Removing a selected row takes A and B together.
        QCOMPARE(screen.isbns(), (QStringList {isbnFailed, isbnLooking}));
        QCOMPARE(screen.view->countLabel()->text(), u"2 books"_s);

        screen.select({isbnLooking});
        screen.view->list()->setFocus();
        // Delete removes the selection, like the Remove button.
        QTest::keyClick(screen.view->list(), Qt::Key_Delete);
        QCOMPARE(screen.isbns(), QStringList {isbnFailed});
        // The title goes back to "Remove" because nothing is selected any more.
        QCOMPARE(screen.view->removeButton()->text(), u"Remove"_s);
    }

    // A right click inside a selection keeps it, outside it selects the row
    // alone; "Remove" then takes what is selected, "Edit…" the row.
    void rowMenuActsOnTheSelection_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("selectedThen");
        QTest::newRow("inside the selection")
            << QStringList {isbnA, isbnB} << isbnB << QStringList {isbnA, isbnB};
        QTest::newRow("outside the selection")
            << QStringList {isbnA, isbnB} << isbnFailed << QStringList {isbnFailed};
    }
    void rowMenuActsOnTheSelection()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, clicked);
        QFETCH(QStringList, selectedThen);
        Screen screen;
        ReviewList *list = screen.view->list();
        const auto centre = [&](const QString &isbn) {
            return list->rowRect(screen.idOf(isbn)).center();
        };
        const auto idsOf = [&](const QStringList &isbns) {
            QSet<QUuid> ids;
            for (const QString &isbn : isbns)
                ids.insert(screen.idOf(isbn));
            return ids;
        };
        for (const QString &isbn : selected)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(isbn));
        // A right press and release at the clicked row's centre; the selection is checked before
        // any menu is made.
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, centre(clicked));
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, centre(clicked));
        QCOMPARE(list->selectedIds(), idsOf(selectedThen));

        // rowMenu makes a menu for the row, which the unique_ptr here deletes.
        std::unique_ptr<QMenu> menu(list->rowMenu(screen.idOf(clicked), list));
        menu->actions().at(0)->trigger(); // "Edit…"
        auto *form = screen.view->findChild<BookEditForm *>();
        QVERIFY(form);
        QCOMPARE(form->bookId(), screen.idOf(clicked));
        // Cancelling the form leaves the selection as it was.
        form->cancelButton()->click();
        QCOMPARE(list->selectedIds(), idsOf(selectedThen));

        const QStringList remaining = screen.isbnsWithout(selectedThen);
        menu->actions().at(1)->trigger(); // "Remove"
        QCOMPARE(screen.isbns(), remaining);
        // Nothing the user never chose is selected now: Delete removes nothing.
        QVERIFY(list->selectedIds().isEmpty());
        // A current row is still set but is not selected, so the Delete below has nothing to take.
        QVERIFY(list->currentIndex().isValid());
        QVERIFY(!list->selectionModel()->isSelected(list->currentIndex()));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(screen.isbns(), remaining);
    }

    // A click on a value's text is a click on its row: plain, Ctrl and
    // Shift select as anywhere on the row, and Delete or "Remove Selected"
    // then take exactly those rows.
    void clickOnAValueSelectsItsRow_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("plain") << isbnB << Qt::KeyboardModifiers() << QStringList {isbnB};
        QTest::newRow("Ctrl adds")
            << isbnB << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringList {isbnA, isbnB};
        QTest::newRow("Ctrl takes away")
            << isbnA << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringList {};
        QTest::newRow("Shift extends") << isbnB << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                       << QStringList {isbnA, isbnFailed, isbnB};
    }
    void clickOnAValueSelectsItsRow()
    {
        QFETCH(QString, clicked);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, selected);
        Screen screen;
        ReviewList *list = screen.view->list();
        // A plain click on A's title first selects A alone, so Ctrl and Shift have a starting
        // point.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, screen.pointOn(isbnA, u"Alpha"_s));
        QCOMPARE(list->selectedIds(), screen.idsOf({isbnA}));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          screen.pointOn(clicked, u"Lovelace, Ada"_s));
        QCOMPARE(list->selectedIds(), screen.idsOf(selected));
        // The view's state follows the list's selection.
        QCOMPARE(screen.view->state().selection, screen.idsOf(selected));

        const QStringList remaining = screen.isbnsWithout(selected);
        // More than one row goes through the button; a single row, or none for "Ctrl takes away",
        // through Delete, which then removes nothing.
        if (selected.size() > 1)
            screen.view->removeButton()->click();
        else
            QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(screen.isbns(), remaining);
    }

    // A menu from the mouse is for the row under the pointer, at any point of
    // it: a right press, then the context-menu event, both on the viewport in
    // its coordinates, as the item view gets them, near a row's top and
    // bottom edges (the list has a frame and a margin above its rows). From
    // the keyboard the menu is the current row's, sent to the focused list.
    void rowMenuIsForTheRowUnderThePointer_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("fromTop"); // negative: from the row's bottom edge
        QTest::addColumn<bool>("keyboard");
        // Points a pixel or a few pixels inside the edges check that the list's frame and margin
        // don't shift which row a point hits.
        QTest::newRow("failed, 1 px below its top") << isbnFailed << 1 << false;
        QTest::newRow("failed, 3 px below its top") << isbnFailed << 3 << false;
        QTest::newRow("failed, 2 px above its bottom") << isbnFailed << -2 << false;
        QTest::newRow("looking, at its top") << isbnLooking << 0 << false;
        QTest::newRow("looking, at its bottom") << isbnLooking << -1 << false;
        QTest::newRow("found, 3 px below its top") << isbnB << 3 << false;
        QTest::newRow("the menu key, at the current row") << isbnLooking << 0 << true;
    }
    void rowMenuIsForTheRowUnderThePointer()
    {
        QFETCH(QString, row);
        QFETCH(int, fromTop);
        QFETCH(bool, keyboard);
        Screen screen;
        ReviewList *list = screen.view->list();
        const QRect rect = list->rowRect(screen.idOf(row));
        // A negative fromTop counts up from the row's last pixel: rect.bottom() is top + height −
        // 1, so −1 gives rect.bottom() and −2 the line above it.
        const QPoint at(rect.left() + 20,
                        fromTop >= 0 ? rect.top() + fromTop : rect.bottom() + 1 + fromTop);
        // Confirms the point lies in the intended row before anything acts on it.
        QCOMPARE(list->idOf(list->indexAt(at)), screen.idOf(row));
        if (keyboard) {
            list->setFocus();
            // ClearAndSelect makes the row both current and the only selected row, as it would be
            // after keyboard navigation.
            list->selectionModel()->setCurrentIndex(list->bookModel()->indexOf(screen.idOf(row)),
                                                    QItemSelectionModel::ClearAndSelect);
            FocusKeys::menuKey();
        } else {
            // A is selected first, so the right press on another row must replace the selection
            // with that row.
            screen.select({isbnA});
            QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
            QContextMenuEvent click(QContextMenuEvent::Mouse, at,
                                    list->viewport()->mapToGlobal(at));
            // A right press followed by the context-menu event, both in viewport coordinates, the
            // order the item view receives them in.
            QApplication::sendEvent(list->viewport(), &click);
        }
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // Closes the popup when the test returns, even through a failed check.
        const auto close = qScopeGuard([menu] { menu->close(); });
        QCOMPARE(list->selectedIds(), screen.idsOf({row}));
        QCOMPARE(list->idOf(list->currentIndex()), screen.idOf(row));

        const QStringList remaining = screen.isbnsWithout({row});
        menuItem(menu, {u"Remove"_s})->trigger();
        QCOMPARE(screen.isbns(), remaining);
    }

    // The Menu key on a current row scrolled out of view, above or below:
    // the row comes into view and the menu opens on it, so the user sees the
    // book "Remove" takes.
    void menuKeyBringsTheCurrentRowIntoView_data()
    {
        QTest::addColumn<bool>("first");
        QTest::newRow("above the view") << true;
        QTest::newRow("below the view") << false;
    }
    void menuKeyBringsTheCurrentRowIntoView()
    {
        QFETCH(bool, first);
        Screen screen;
        ReviewList *list = screen.view->list();
        const QString last = screen.lengthen();
        const QString row = first ? isbnA : last;
        list->setFocus();
        const QModelIndex index = list->bookModel()->indexOf(screen.idOf(row));
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        QScrollBar *bar = list->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // Scrolls to the far end from the row: down to the bottom for the first row, up to the top
        // for the last.
        bar->setValue(first ? bar->maximum() : 0);
        QVERIFY2(!screen.shown(row), "the current row is still in view");

        auto *menu = FocusKeys::menuKey();
        QVERIFY(menu);
        const auto close = qScopeGuard([menu] { menu->close(); });
        // FocusKeys::menuOnRow must confirm that the menu opened on that row.
        QVERIFY(FocusKeys::menuOnRow(menu, list, index));

        const QStringList remaining = screen.isbnsWithout({row});
        menuItem(menu, {u"Remove"_s})->trigger();
        QCOMPARE(screen.isbns(), remaining);
    }

    // The Menu key on the last book, reached by End: the menu opens at the
    // row as a mouse menu opened at its middle would, downwards past the
    // window's bottom edge where the screen has room; with the window at the
    // screen's bottom it opens upwards, its bottom edge at the row's. Either
    // way it lies beside the last book, which "Remove" takes.
    void menuKeyOnTheLastRowOpensBesideIt_data()
    {
        QTest::addColumn<bool>("atScreenBottom");
        QTest::newRow("room below the window") << false;
        QTest::newRow("window at the screen's bottom") << true;
    }
    void menuKeyOnTheLastRowOpensBesideIt()
    {
        QFETCH(bool, atScreenBottom);
        Screen screen;
        ReviewList *list = screen.view->list();
        const QString last = screen.lengthen();
        const QRect available = screen.view->screen()->availableGeometry();
        // Either at the top of the available area, or with the frame's bottom on its last line.
        // For an available bottom of 1079 and a frame 400 high, the top is 1079 + 1 − 400 = 680.
        const int top = atScreenBottom
            ? available.bottom() + 1 - screen.view->frameGeometry().height()
            : available.top();
        screen.view->move(available.left(), top);
        // Polls, since the window system may apply the move later.
        QTRY_COMPARE(screen.view->frameGeometry().top(), top);
        list->setFocus();
        // End makes the last row current, and scrolls to it when needed.
        FocusKeys::press(Qt::Key_End);
        const QModelIndex index = list->bookModel()->indexOf(screen.idOf(last));
        QCOMPARE(list->currentIndex(), index);

        auto *menu = FocusKeys::menuKey();
        QVERIFY(menu);
        const auto close = qScopeGuard([menu] { menu->close(); });
        QVERIFY(FocusKeys::menuOnRow(menu, list, index));
        const QRect row = list->visualRect(index);
        const QPoint middle = list->viewport()->mapToGlobal(row.center());
        const int windowBottom = screen.view->mapToGlobal(screen.view->rect().bottomLeft()).y();
        if (atScreenBottom) {
            // Opening upwards, the menu's bottom meets the row's bottom in global coordinates.
            QCOMPARE(menu->geometry().bottom(),
                     list->viewport()->mapToGlobal(row.bottomLeft()).y());
        } else {
            // Opening downwards, the menu's top is at the middle of the row, as a mouse menu
            // opened there would be.
            QCOMPARE(menu->geometry().top(), middle.y());
            QVERIFY2(menu->geometry().bottom() > windowBottom, "the menu fits in the window");
        }

        const QStringList remaining = screen.isbnsWithout({last});
        menuItem(menu, {u"Remove"_s})->trigger();
        QCOMPARE(screen.isbns(), remaining);
    }

    // A click on a value selects the row that was pressed, whatever moved
    // under the pointer between the press and the release; a plain click on
    // a row that left meanwhile selects nothing. Delete then removes just
    // that.
    void clickSelectsThePressedRowWhateverMoves_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("the row above is found and grows") << u"grow"_s << QStringList {isbnB};
        QTest::newRow("a row above leaves") << u"remove above"_s << QStringList {isbnB};
        QTest::newRow("the list scrolls") << u"scroll"_s << QStringList {isbnB};
        QTest::newRow("the pressed row leaves") << u"remove pressed"_s << QStringList {};
    }
    void clickSelectsThePressedRowWhateverMoves()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, selected);
        Screen screen;
        ReviewList *list = screen.view->list();
        if (change == u"scroll"_s) {
            // Only the scroll case needs a shorter window, so that the list can scroll at all.
            screen.view->resize(760, 360);
            QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
        }
        // C is selected first, so the result of the plain click on B can be told apart.
        screen.select({isbnC});
        const QPoint at = screen.pointOn(isbnB, u"Lovelace, Ada"_s);
        // The press lands on B's authors text; each case then changes what is under that point
        // before the release.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        if (change == u"grow"_s) {
            BookMetadata record;
            record.title = u"Found at last"_s;
            record.subtitle = u"with a subtitle"_s;
            // Many fields make the failed row, which lies above B, taller once it is found,
            // pushing B down.
            record.authors = {{u"Ada"_s, u"Lovelace"_s}, {u"Charles"_s, u"Babbage"_s}};
            record.publisher = u"Pub"_s;
            record.place = u"London"_s;
            record.publicationYear = 1843;
            record.numberOfPages = u"120"_s;
            // Keeps the row's own ISBN, so idOf still finds it.
            record.isbn = isbnFailed;
            record.url = u"https://example.org/book"_s;
            screen.session.update(screen.idOf(isbnFailed), record);
        } else if (change == u"remove above"_s) {
            screen.session.remove({screen.idOf(isbnA)});
        } else if (change == u"scroll"_s) {
            QScrollBar *bar = list->verticalScrollBar();
            // Scrolls by B's row height, so another row lies under the pressed point.
            bar->setValue(bar->value() + list->rowRect(screen.idOf(isbnB)).height());
        } else {
            screen.session.remove({screen.idOf(isbnB)});
        }
        // Lets the list lay out its rows again before the point is checked.
        QCoreApplication::processEvents();
        // Except when B itself has gone, the point must now be over a different row, or the test
        // would prove nothing.
        QVERIFY2(change == u"remove pressed"_s
                     || list->idOf(list->indexAt(at)) != screen.idOf(isbnB),
                 "the change leaves another row under the point");
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        // The pressed row is selected; when it has gone, nothing is, and the earlier selection of
        // C is gone too.
        QCOMPARE(list->selectedIds(), screen.idsOf(selected));
        QCOMPARE(screen.view->state().selection, screen.idsOf(selected));

        const QStringList remaining = screen.isbnsWithout(selected);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(screen.isbns(), remaining);
    }

    // A drag over a value's text is a press on its row: plain, Ctrl and
    // Shift select as a click would, though the book selected before is
    // scrolled out of view, and the text is selected too. Delete then takes
    // the rows the press selected, not a book the user no longer sees.
    void dragOverAValueSelectsItsRow_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("plain") << Qt::KeyboardModifiers() << QStringList {isbnB};
        QTest::newRow("Ctrl adds")
            << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringList {isbnA, isbnB};
        QTest::newRow("Shift extends")
            << Qt::KeyboardModifiers(Qt::ShiftModifier) << QStringList {isbnA, isbnFailed, isbnB};
    }
    void dragOverAValueSelectsItsRow()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, selected);
        Screen screen;
        ReviewList *list = screen.view->list();
        // lengthen makes the list scroll, so A can be moved out of view.
        screen.lengthen();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, screen.pointOn(isbnA, u"Alpha"_s));
        QCOMPARE(list->selectedIds(), screen.idsOf({isbnA}));
        list->scrollTo(list->bookModel()->indexOf(screen.idOf(isbnB)),
                       QAbstractItemView::PositionAtTop);
        // A stays selected but out of view; a plain drag must not leave it selected for Delete to
        // take.
        QVERIFY2(!screen.shown(isbnA), "the first book is still in view");

        const QString authors = u"Lovelace, Ada"_s;
        // Drags from inside the authors text to just past its end, so the whole text gets
        // selected.
        screen.drag(screen.pointOn(isbnB, authors), screen.pointOn(isbnB, authors, true),
                    modifiers);
        QCOMPARE(list->selectedValueText(), authors);
        QCOMPARE(list->selectedIds(), screen.idsOf(selected));
        QCOMPARE(screen.view->state().selection, screen.idsOf(selected));
        // The list keeps focus after the drag, so Delete and Ctrl+C reach it.
        QCOMPARE(QApplication::focusWidget(), list);

        const QStringList remaining = screen.isbnsWithout(selected);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(screen.isbns(), remaining);
    }

    // A drag over a value selects its text, and its row as a click there
    // does; Ctrl+C copies the text. A click ends it; Ctrl+C then copies the
    // selected rows. The row's menu copies each value it shows.
    void valuesCanBeSelectedAndCopied()
    {
        Screen screen;
        ReviewList *list = screen.view->list();
        screen.select({isbnB});
        // A point on A's ISBN text; B is selected before the drag.
        const QPoint start = screen.pointOn(isbnA, isbnA);
        screen.drag(start, screen.pointOn(isbnA, isbnA, true));
        QCOMPARE(list->selectedValueText(), isbnA);
        // Dragging over A's text selects A alone, as a plain click there would.
        QCOMPARE(list->selectedIds(), screen.idsOf({isbnA}));
        QCOMPARE(QApplication::focusWidget(), list);
        // Cleared, so the comparison below can only pass through the copy.
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(list, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), isbnA);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, start);
        QCOMPARE(list->selectedIds(), screen.idsOf({isbnA}));
        // The click on the same row keeps the row selected and drops the text selection.
        QVERIFY(list->selectedValueText().isEmpty());
        QTest::keySequence(list, QKeySequence::Copy);
        // With no text selected, Copy copies the selected row as lines of its values.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(
            u"Alpha\nAuthors: Lovelace, Ada\nPublisher: Pub"_s));

        std::unique_ptr<QMenu> menu(list->rowMenu(screen.idOf(isbnA), list));
        QStringList copies;
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(u"Copy"_s))
                copies.append(action->text());
        }
        // Only the values the row shows get a copy item, in the order the row shows them.
        QCOMPARE(
            copies,
            (QStringList {u"Copy Authors"_s, u"Copy Publisher"_s, u"Copy Year"_s, u"Copy ISBN"_s}));
        menuItem(menu.get(), {u"Copy ISBN"_s})->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), isbnA);
        menuItem(menu.get(), {u"Copy Authors"_s})->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Lovelace, Ada"_s);
        std::unique_ptr<QMenu> failedMenu(list->rowMenu(screen.idOf(isbnFailed), list));
        // The failed row's menu has just two actions and no copy items.
        QCOMPARE(failedMenu->actions().size(), 2);
    }

    // Removing rows of many runs at once leaves the other rows in order,
    // those that were selected still selected, and the current row on the
    // row that stayed before it, as the item view does for one run.
    void removingManyRunsKeepsTheSurvivorsSelection_data()
    {
        QTest::addColumn<QList<int>>("removed");
        QTest::newRow("two runs") << QList<int> {0, 4, 5};
        QList<int> everyOther;
        // Rows 0, 2, …, 22: twelve separate runs of one row.
        for (int row = 0; row < 24; row += 2)
            everyOther.append(row);
        QTest::newRow("every other row") << everyOther;
    }
    void removingManyRunsKeepsTheSurvivorsSelection()
    {
        QFETCH(QList<int>, removed);
        ReviewFixture fixture;
        QList<QUuid> ids;
        for (int n = 0; n < 24; ++n) {
            // Each book's title is its number, and ids keeps the order in which they were added.
            fixture.addFound(sampleISBN(n), QString::number(n));
            ids.append(fixture.session.books().last().id);
        }
        QTRY_COMPARE(fixture.session.foundMetadata().size(), ids.size());
        ReviewView view(fixture.context());
        view.resize(600, 400);
        view.show();
        // Rows 1, 3, 4, 6 and 7 are selected; the two cases remove different parts of them.
        const QList<int> selectedRows {1, 3, 4, 6, 7};
        QSet<QUuid> selected, gone, survivors;
        for (const int row : selectedRows)
            selected.insert(ids[row]);
        for (const int row : removed)
            gone.insert(ids[row]);
        QList<QUuid> remaining;
        for (const QUuid &id : ids) {
            if (!gone.contains(id))
                remaining.append(id);
        }
        view.list()->selectIds(selected);
        // NoUpdate makes row 4 current without changing the selection.
        view.list()->selectionModel()->setCurrentIndex(view.list()->model()->index(4, 0),
                                                       QItemSelectionModel::NoUpdate);

        fixture.session.remove(gone);
        QList<QUuid> listed;
        for (int row = 0; row < view.list()->rowCount(); ++row)
            listed.append(view.list()->idAt(row));
        // The survivors keep their relative order.
        QCOMPARE(listed, remaining);
        QCOMPARE(view.list()->selectedIds(), selected - gone);
        QCOMPARE(view.state().selection, selected - gone);
        // In both cases row 3 survives. When row 4 is removed, the current row falls back to row
        // 3; otherwise it stays on row 4.
        QCOMPARE(view.list()->idOf(view.list()->currentIndex()),
                 ids[gone.contains(ids[4]) ? 3 : 4]);
    }

    void doneEmptiesTheListAndGoesBack()
    {
        Screen screen;
        QSignalSpy back(screen.view.get(), &ReviewView::backRequested);
        screen.fileChooser.answer = screen.path(u"list.ris"_s);
        // An export shows Done, which the last part of the test uses.
        screen.choose({u"RIS…"_s});
        // A focused button keeps its own Return: Back goes back and keeps the list.
        screen.view->backButton()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(back.count(), 1);
        // Back leaves the list as it was.
        QCOMPARE(screen.session.books().size(), 5);
        // The list without a current row leaves Return to "Done", the default.
        ReviewList *list = screen.view->list();
        // Clears the current index, so Return is not taken as a press on a row.
        list->setCurrentIndex({});
        list->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(back.count(), 2);
        // Done empties the session and also goes back, so the back signal counts twice.
        QVERIFY(screen.session.books().isEmpty());
    }

    void rowsAreAccessibleElementsWithAnEditAction()
    {
        Screen screen;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(screen.view->list());
        QVERIFY(list);
        // One accessible child for each of the five rows, in list order.
        QCOMPARE(list->childCount(), 5);
        // Child 1 is the failed row. Its name joins the ISBN, the failure message and a hint about
        // editing.
        QAccessibleInterface *failedRow = list->child(1);
        QCOMPARE(failedRow->role(), QAccessible::ListItem);
        QCOMPARE(failedRow->text(QAccessible::Name),
                 isbnFailed
                     + u", No match found Double-click to enter the details by hand; the book "
                       "isn't exported until then."_s);
        QVERIFY(list->child(0)->text(QAccessible::Name).startsWith(u"Alpha, Authors: "_s));
        QCOMPARE(list->indexOfChild(failedRow), 1);
        QCOMPARE(failedRow->actionInterface()->actionNames(), QStringList {u"Edit"_s});
        // The Edit action opens the same form as a double-click.
        failedRow->actionInterface()->doAction(u"Edit"_s);
        auto *form = screen.view->findChild<BookEditForm *>();
        QVERIFY(form);
        QCOMPARE(form->bookId(), screen.idOf(isbnFailed));
        form->cancelButton()->click();

        screen.session.remove({screen.idOf(isbnFailed)});
        // After its row is removed, the interface obtained earlier reports itself invalid.
        QVERIFY(!failedRow->isValid());
        QCOMPARE(list->childCount(), 4);
    }

    void keyboardOpensTheEditSheet()
    {
        Screen screen;
        screen.view->list()->setFocus();
        // Row 1 is the failed book; Return on the current row opens its edit form.
        screen.view->list()->setCurrentIndex(screen.view->list()->model()->index(1, 0));
        QTest::keyClick(screen.view->list(), Qt::Key_Return);
        auto *form = screen.view->findChild<BookEditForm *>();
        QVERIFY(form);
        QCOMPARE(form->bookId(), screen.idOf(isbnFailed));
    }

    void savingAFailedRowMakesItExportable()
    {
        Screen screen;
        screen.select({isbnFailed});
        // A failed row alone selected gives nothing to export.
        QVERIFY(!screen.view->exportButton()->isEnabled());
        const QPoint centre = screen.view->list()->rowRect(screen.idOf(isbnFailed)).center();
        // Qt 6.4's mouseDClick sends the double click alone, without the press.
        QTest::mouseClick(screen.view->list()->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(screen.view->list()->viewport(), Qt::LeftButton, {}, centre);
        auto *form = screen.view->findChild<BookEditForm *>();
        QVERIFY(form);
        form->field(u"Title"_s)->setText(u"Typed by hand"_s);
        form->saveButton()->click();
        // Once the form is saved with a title, the book counts as found and can be exported.
        QVERIFY(screen.view->exportButton()->isEnabled());
        const ExportScope scope = screen.view->state().exportScope(screen.session.books());
        QCOMPARE(titles(scope.records), QStringList {u"Typed by hand"_s});
        // indexOf returns a qsizetype, so the cast makes it an int row number.
        const int row = int(screen.isbns().indexOf(isbnFailed));
        QVERIFY(screen.view->list()
                    ->model()
                    ->index(row, 0)
                    .data(Qt::AccessibleTextRole)
                    .toString()
                    .startsWith(u"Typed by hand, Authors: Missing"_s));
        QCOMPARE(screen.texts(isbnFailed).first(), u"Typed by hand"_s); // the preview's title
        // The rows take their new heights: the list laid its rows out anew,
        // also for a row that changed under a still screen.
        QTRY_COMPARE(screen.view->list()->rowRect(screen.idOf(isbnFailed)).height(),
                     int(std::ceil(screen.drawing(isbnFailed).height)));
        BookMetadata late;
        late.title = u"Found late"_s;
        late.isbn = isbnLooking;
        // This update comes from the session with no user action; the list must still give the row
        // its new height.
        screen.session.update(screen.idOf(isbnLooking), late);
        QTRY_COMPARE(screen.view->list()->rowRect(screen.idOf(isbnLooking)).height(),
                     int(std::ceil(screen.drawing(isbnLooking).height)));
    }

    // A new desktop font or theme: the rows are measured again, not left at
    // the heights kept for the old font.
    void rowsFollowTheFont_data() { DesktopFont::addChanges(); }
    void rowsFollowTheFont()
    {
        // Each row from DesktopFont::addChanges says whether the change comes as a theme change.
        QFETCH(bool, theme);
        Screen screen;
        ReviewList *list = screen.view->list();
        const QUuid found = screen.idOf(isbnA);
        const auto height = [&] { return list->rowRect(found).height(); };
        const auto measured = [&] { return int(std::ceil(screen.drawing(isbnA).height)); };
        // Waits until the first row has its measured height before recording it.
        QTRY_COMPARE(height(), measured());
        const int before = height();

        const QFont original = QApplication::font();
        // Restores the application font when the test returns, even after a failed check.
        const auto restore = qScopeGuard([&] { QApplication::setFont(original); });
        QFont large = original;
        // Twice the body text's pixel size makes the measured rows taller.
        large.setPixelSize(2 * Style::body().pixelSize());
        DesktopFont::set(large, theme, list);
        QTRY_COMPARE(height(), measured());
        // The row really grew, so the check above is not met by the old height.
        QVERIFY(height() > before);
    }
};

// Creates the application object the widgets need and runs the test slots.
QTEST_MAIN(TestReviewView)
#include "tst_reviewview.moc"
