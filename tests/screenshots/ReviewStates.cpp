/*
 * Builds the review screen's states and the edit sheet's states. Each state puts canned answers in
 * the fake lookup, adds ISBNs to the session, and calls reviewScreen to show the main window
 * switched to review. It then acts on that screen: it selects rows, runs an export into the
 * world's folder, opens the edit sheet, drags the mouse or pops up a row menu. Row numbers given
 * to rowId follow the order in which books were added to the session, so the order of adds in
 * fillReviewList decides which row each state touches.
 */
#include "Screenshots.h"

#include "ui/ContentView.h"
#include "ui/EditSheet.h"
#include "ui/ReviewList.h"
#include "ui/ReviewRowDelegate.h"
#include "ui/ReviewView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>

namespace {

// Fills every field, so the row shows all its details. fillReviewList stores it under its own isbn
// and then adds the same ISBN as a literal, so the two strings must stay equal or the row finds no
// answer.
BookMetadata fullRecord()
{
    BookMetadata record;
    record.title = QStringLiteral("Structure and Interpretation of Computer Programs");
    record.subtitle = QStringLiteral("Second Edition");
    record.authors = {{QStringLiteral("Harold"), QStringLiteral("Abelson")},
                      {QStringLiteral("Gerald Jay"), QStringLiteral("Sussman")}};
    record.publisher = QStringLiteral("MIT Press");
    record.place = QStringLiteral("Cambridge, Mass.");
    record.publicationYear = 1996;
    record.numberOfPages = QStringLiteral("xxiii, 657");
    record.isbn = QStringLiteral("9780262510875");
    record.url = QStringLiteral("https://openlibrary.org/books/OL1000000M");
    record.tags = {QStringLiteral("Computer programming"), QStringLiteral("LISP")};
    return record;
}

// Gives a title, an ISBN, one author and a publisher containing "&" and "<" characters, so the row
// shows whether markup is drawn as written. Subtitle, place, pages, URL and tags stay unset, which
// is what the found-with-details-missing row needs.
BookMetadata sparseRecord(const QString &isbn, const QString &title)
{
    BookMetadata record;
    record.title = title;
    record.isbn = isbn;
    record.authors = {{QStringLiteral("Ada"), QStringLiteral("Lovelace")}};
    record.publisher = QStringLiteral("Taylor & Francis <Printers>");
    record.publicationYear = -350;
    return record;
}

// Rows in every state: found with all details, failed, found with details
// missing, still being looked up, and found with a title only.
void fillReviewList(WindowWorld &world)
{
    const BookMetadata full = fullRecord();
    world.lookup.answers.insert(full.isbn, full);
    world.lookup.answers.insert(QStringLiteral("9780201633610"),
                                BookLookup::LookupError::notFound());
    world.lookup.answers.insert(
        QStringLiteral("9780306406157"),
        sparseRecord(QStringLiteral("9780306406157"), QStringLiteral("Notes on the Engine")));
    BookMetadata bare;
    bare.title = QStringLiteral("Field notes");
    bare.isbn = QStringLiteral("9780131103627");
    world.lookup.answers.insert(bare.isbn, bare);
    // These three resolve during the next settle while answers still flow. The resulting order is
    // row 0 full, row 1 not found, row 2 sparse.
    for (const char *isbn : {"9780262510875", "9780201633610", "9780306406157"})
        world.session.add(QString::fromLatin1(isbn));
    Shot::settle();
    // Held before this add, so row 3 stays in the looked-up state.
    world.lookup.holdAnswers = true;
    world.session.add(QStringLiteral("9780596520687"));
    Shot::settle();
    // Released again before the title-only book is added; if it stayed on, row 4 would also hang
    // in lookup.
    world.lookup.holdAnswers = false;
    world.session.add(bare.isbn);
    Shot::settle();
}

// Calls fillReviewList, so any book a state adds before calling this comes first and shifts every
// rowId index by that many. The states that do this either capture their own id or use no row
// number. The 500 ms wait is longer than the view's slide.
ReviewView *reviewScreen(Shot &shot)
{
    fillReviewList(shot.world());
    ContentView *content = shot.mainWindow();
    content->setReviewing(true);
    Shot::settle(500); // past the slide
    return qobject_cast<ReviewView *>(content->reviewScreen());
}

QUuid rowId(Shot &shot, int row)
{
    // Indexes the session's books in the order they were added; at() needs the row to be in range.
    return shot.world().session.books().at(row).id;
}

// Rows 0 and 2 (two of the three found books) selected.
void selectTwo(Shot &shot, ReviewView *view)
{
    // Selects row 0 (full) and row 2 (sparse). NoUpdate then moves only the current index to row
    // 2, so the selection stays these two rows while row 2 is current.
    view->list()->selectIds({rowId(shot, 0), rowId(shot, 2)});
    view->list()->selectionModel()->setCurrentIndex(view->list()->model()->index(2, 0),
                                                    QItemSelectionModel::NoUpdate);
    Shot::settle();
}

} // namespace

void reviewMixedRows(Shot &shot)
{
    reviewScreen(shot);
}

void reviewSelection(Shot &shot)
{
    selectTwo(shot, reviewScreen(shot));
}

void reviewAfterExport(Shot &shot)
{
    ReviewView *view = reviewScreen(shot);
    // The fake chooser's answer is set before runExport, which receives only a destination and a
    // format; the file lands in the world's folder.
    shot.world().fileChooser.answer = shot.world().dir.filePath(QStringLiteral("books.ris"));
    view->runExport(ReviewView::Destination::newFile, ExportService::Format::ris);
    Shot::settle();
}

void reviewRemoveExported(Shot &shot)
{
    ReviewView *view = reviewScreen(shot);
    selectTwo(shot, view);
    shot.world().fileChooser.answer = shot.world().dir.filePath(QStringLiteral("books.csv"));
    view->runExport(ReviewView::Destination::newFile, ExportService::Format::csv);
    // Waits 200 ms instead of the default 50, so what follows the export has time to appear.
    Shot::settle(200);
}

void editFailedBook(Shot &shot)
{
    ReviewView *view = reviewScreen(shot);
    // Row 1 is the notFound book. Opening the sheet on the review view's window makes Shot::render
    // draw it, because render keeps top-level widgets whose parent lies in the saved window.
    openEditSheet(shot.world().session, rowId(shot, 1), view->window());
    Shot::settle(200);
}

// Authors of every shape: a corporate name with a comma, a given name only,
// a family name of several words, both names.
void editAuthorShapes(Shot &shot)
{
    WindowWorld &world = shot.world();
    BookMetadata record =
        sparseRecord(QStringLiteral("9780198526636"), QStringLiteral("Collected Papers"));
    record.authors = {{QString(), QStringLiteral("Acme, Inc.")},
                      {QStringLiteral("Homer"), QString()},
                      {QString(), QStringLiteral("ter Delta")},
                      {QStringLiteral("Brian W."), QStringLiteral("Kernighan")}};
    // Added and settled before reviewScreen, so this book is session row 0 and fillReviewList's
    // rows follow it.
    world.lookup.answers.insert(record.isbn, record);
    world.session.add(record.isbn);
    Shot::settle();
    // Captured right after this book's own add, while it is still the last one; reviewScreen later
    // appends five more books.
    const QUuid id = world.session.books().last().id;
    ReviewView *view = reviewScreen(shot);
    openEditSheet(world.session, id, view->window());
    Shot::settle(200);
}

void editFoundBook(Shot &shot)
{
    ReviewView *view = reviewScreen(shot);
    // Row 0 is fullRecord's book.
    openEditSheet(shot.world().session, rowId(shot, 0), view->window());
    Shot::settle(200);
}

// The mouse dragged over the URL of the first row's details.
void reviewSelectedValue(Shot &shot)
{
    ReviewView *view = reviewScreen(shot);
    ReviewList *list = view->list();
    const QRect row = list->rowRect(rowId(shot, 0));
    // Asks the delegate where it places each text in row 0 at the row's width. This relies on
    // drawing() laying the row out the same way the list paints it.
    const RowDrawing drawing =
        ReviewRowDelegate::drawing(shot.world().session.books().at(0), row.width());
    const auto url = std::find_if(drawing.texts.begin(), drawing.texts.end(),
                                  [](const RowDrawing::Text &text) { return text.value == 6; });
    // The vertical middle of the text's first line: its box top plus half the font height.
    const qreal middle = url->box.top() + QFontMetricsF(url->font).height() / 2;
    // Box coordinates are relative to the row, so the row's top-left in the viewport is added. The
    // drag starts one pixel inside the box's left edge and ends at the text's full advance width.
    const QPoint start = row.topLeft() + QPointF(url->box.left() + 1, middle).toPoint();
    const qreal width = QFontMetricsF(url->font).horizontalAdvance(url->text);
    const QPoint end = row.topLeft() + QPointF(url->box.left() + width, middle).toPoint();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
    // Built by hand so that the move carries LeftButton in its buttons state and the view treats
    // it as a drag.
    QMouseEvent drag(QEvent::MouseMove, end, list->viewport()->mapToGlobal(end), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &drag);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, end);
    Shot::settle();
}

// The menu of a found row inside a selection of two: its copy items.
void reviewRowMenu(Shot &shot)
{
    ReviewView *view = reviewScreen(shot);
    selectTwo(shot, view);
    ReviewList *list = view->list();
    QMenu *menu = list->rowMenu(rowId(shot, 0), list);
    // The menu pops up at the centre of row 0 while rows 0 and 2 are selected. It is a visible
    // top-level widget, so render draws it over the window.
    menu->popup(list->viewport()->mapToGlobal(list->rowRect(rowId(shot, 0)).center()));
    Shot::settle();
}

// Texts that wrap: a long title, long author names, an address without
// spaces and a long failure message.
void reviewLongTexts(Shot &shot)
{
    WindowWorld &world = shot.world();
    BookMetadata record = fullRecord();
    record.isbn = QStringLiteral("9780000000019");
    record.title = QStringLiteral("The Art and Craft of Cataloguing Everything: A Practical "
                                  "Guide to Shelves, Catalogues, Barcodes and the People Who "
                                  "Keep Them");
    record.authors = {{QStringLiteral("Anna Maria"), QStringLiteral("Vandenberg-Oyelaran")},
                      {QStringLiteral("Jean-Baptiste"), QStringLiteral("Delacroix-Montclair")},
                      {QString(), QStringLiteral("The Shelving Society")}};
    record.url = QStringLiteral("https://example.org/catalogue/records/"
                                "an-address-far-too-long-for-one-line-of-the-list-that-goes-on-"
                                "and-on-without-a-single-space-in-it");
    world.lookup.answers.insert(record.isbn, record);
    const QString failing = QStringLiteral("9788900000016");
    world.lookup.answers.insert(
        failing,
        BookLookup::LookupError::network(
            QStringLiteral("The catalogue answered with something that is not a list of books, and "
                           "said so at great length, in more words than one line holds")));
    // These two rows are settled before reviewScreen, so they lead, ahead of fillReviewList's five
    // rows.
    world.session.add(record.isbn);
    world.session.add(failing);
    Shot::settle();
    reviewScreen(shot);
}

// A found book from the Japanese catalogue, whose values a fallback font
// draws, above the rows in every state: each value on its label's line.
void addJapaneseBook(WindowWorld &world)
{
    // Also used by the main window's states, through its declaration in Screenshots.h.
    BookMetadata record;
    record.title = QStringLiteral("1冊20分、読まずに「わかる!」すごい読書術");
    record.authors = {{QStringLiteral("康弘"), QStringLiteral("渡邊")}};
    record.publisher = QStringLiteral("サンマーク出版");
    record.publicationYear = 2016;
    record.numberOfPages = QStringLiteral("254");
    record.isbn = QStringLiteral("9784763135476");
    record.url = QStringLiteral("https://ndlsearch.ndl.go.jp/books/R100000002-I027301837");
    record.tags = {QStringLiteral("速読法")};
    world.lookup.answers.insert(record.isbn, record);
    world.session.add(record.isbn);
    // Settled here, so the book is found and becomes the first row before the caller adds more.
    Shot::settle();
}

void reviewJapaneseRows(Shot &shot)
{
    addJapaneseBook(shot.world());
    reviewScreen(shot);
}
