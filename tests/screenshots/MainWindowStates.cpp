#include "Screenshots.h"

#include "DarkPalette.h"
#include "SampleISBN.h"

#include "ui/BookListModel.h"
#include "ui/BookListView.h"
#include "ui/CameraArea.h"
#include "ui/ContentView.h"
#include "ui/EditSheet.h"
#include "ui/ScanHandler.h"
#include "ui/ScanningScreen.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVideoFrame>

namespace {

// A picture of a book's back cover with a barcode, as the camera would see it.
QVideoFrame coverFrame()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient light(0, 0, 640, 480);
    light.setColorAt(0, QColor(120, 104, 88));
    light.setColorAt(1, QColor(60, 52, 48));
    painter.fillRect(picture.rect(), light);
    painter.fillRect(QRect(160, 150, 320, 180), QColor(236, 232, 222));
    for (int x = 180; x < 460; x += 7)
        painter.fillRect(QRect(x, 170, (x / 7) % 3 + 1, 130), Qt::black);
    painter.end();

    QVideoFrame frame(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_BGRX8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < picture.height(); ++y)
        memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), picture.constScanLine(y),
               size_t(picture.width()) * 4);
    frame.unmap();
    return frame;
}

QList<CameraDevice> twoCameras()
{
    return {{QStringLiteral("cam-0"), QStringLiteral("Integrated Camera: Integrated C")},
            {QStringLiteral("cam-1"), QStringLiteral("HD Pro Webcam C920 & Co")}};
}

BookMetadata book(const QString &isbn, const QString &title, QList<AuthorName> authors,
                  std::optional<QString> publisher, std::optional<std::int64_t> year)
{
    BookMetadata metadata;
    metadata.isbn = isbn;
    metadata.title = title;
    metadata.authors = std::move(authors);
    metadata.publisher = std::move(publisher);
    metadata.publicationYear = year;
    return metadata;
}

// Three found books, one failed, one still being looked up.
void fillList(WindowWorld &world)
{
    world.lookup.answers.insert(QStringLiteral("9780262033848"),
                                book(QStringLiteral("9780262033848"),
                                     QStringLiteral("Introduction to Algorithms"),
                                     {{QStringLiteral("Thomas H."), QStringLiteral("Cormen")},
                                      {QStringLiteral("Charles E."), QStringLiteral("Leiserson")}},
                                     QStringLiteral("MIT Press"), 2009));
    world.lookup.answers.insert(QStringLiteral("9780131103627"),
                                book(QStringLiteral("9780131103627"),
                                     QStringLiteral("The C Programming Language"),
                                     {{QStringLiteral("Brian W."), QStringLiteral("Kernighan")},
                                      {QString(), QStringLiteral("Ritchie")}},
                                     QStringLiteral("Prentice Hall"), 1988));
    world.lookup.answers.insert(QStringLiteral("9783161484100"),
                                book(QStringLiteral("9783161484100"),
                                     QStringLiteral("<b>Markup</b> & Co: shown as written"), {},
                                     std::nullopt, std::nullopt));
    world.lookup.answers.insert(
        QStringLiteral("9780000000002"),
        BookLookup::LookupError::network(QStringLiteral("The server answered 503")));
    for (const char *isbn : {"9780262033848", "9780131103627", "9783161484100", "9780000000002"})
        world.session.add(QString::fromLatin1(isbn));
    Shot::settle();
    world.lookup.holdAnswers = true;
    world.session.add(QStringLiteral("9780596007126"));
    Shot::settle();
}

void showFeedback(Shot &shot, ScanFeedback::Kind kind)
{
    ContentView *view = shot.mainWindow();
    view->scanHandler().showFeedback(kind);
    // Past the spring's settling, before the flash's lifetime ends.
    Shot::settle(950);
}

} // namespace

void mainFirstUse(Shot &shot)
{
    shot.world(false);
    shot.applicationWindow();
}

void mainCameraStopped(Shot &shot)
{
    shot.mainWindow()->camera().stop();
    Shot::settle();
}

void mainCameraStarting(Shot &shot)
{
    shot.world().access = CameraAccess::Status::NotDetermined;
    shot.mainWindow();
}

void mainCameraDenied(Shot &shot)
{
    shot.world().access = CameraAccess::Status::Denied;
    shot.mainWindow();
}

void mainNoCamera(Shot &shot)
{
    shot.world().cameras.clear();
    shot.mainWindow();
}

void mainCameraRunning(Shot &shot)
{
    shot.world().cameras = twoCameras();
    ContentView *view = shot.mainWindow();
    shot.world().backend->sink()->setVideoFrame(coverFrame());
    Shot::settle();
    Q_UNUSED(view);
}

void mainCameraMenu(Shot &shot)
{
    shot.world().cameras = twoCameras();
    ContentView *view = shot.mainWindow();
    shot.world().backend->sink()->setVideoFrame(coverFrame());
    QToolButton *button = view->scanningScreen()->cameraArea()->cameraMenuButton();
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    Shot::settle();
}

void mainListRows(Shot &shot)
{
    fillList(shot.world());
    ContentView *view = shot.mainWindow();
    BookListView *list = view->scanningScreen()->bookList();
    list->setCurrentIndex(list->model()->index(1, 0));
    Shot::settle();
}

// A book from the Japanese catalogue above the usual rows.
void mainListJapaneseRows(Shot &shot)
{
    addJapaneseBook(shot.world());
    fillList(shot.world());
    shot.mainWindow();
    Shot::settle();
}

// A long title and byline, and a failure message of several lines, wrapped
// in full; the failed row keeps its "Retry" button.
void mainListLongTexts(Shot &shot)
{
    WindowWorld &world = shot.world();
    fillList(world);
    const QString isbn = QStringLiteral("9780000000019");
    world.lookup.answers.insert(
        isbn,
        book(isbn,
             QStringLiteral("The Art and Craft of Cataloguing Everything: A Practical Guide "
                            "to Shelves, Catalogues, Barcodes and the People Who Keep Them"),
             {{QStringLiteral("Anna Maria"), QStringLiteral("Vandenberg-Oyelaran")},
              {QStringLiteral("Jean-Baptiste"), QStringLiteral("Delacroix-Montclair")},
              {QString(), QStringLiteral("The Shelving Society")}},
             QStringLiteral("University Press of the Northern Reaches"), 2021));
    world.lookup.holdAnswers = false;
    world.session.add(isbn);
    world.session.add(QStringLiteral("9788900000016")); // no catalogue knows it
    Shot::settle();
    shot.mainWindow();
}

void mainFeedbackRecognized(Shot &shot)
{
    showFeedback(shot, ScanFeedback::Kind::recognized);
}

void mainFeedbackRejected(Shot &shot)
{
    showFeedback(shot, ScanFeedback::Kind::rejected);
}

void mainDuplicate(Shot &shot)
{
    fillList(shot.world());
    ContentView *view = shot.mainWindow();
    view->scanHandler().handleISBN(QStringLiteral("9780131103627"));
    Shot::settle(250);
}

void mainRowMenu(Shot &shot)
{
    fillList(shot.world());
    ContentView *view = shot.mainWindow();
    BookListView *list = view->scanningScreen()->bookList();
    const QModelIndex row = list->model()->index(0, 0);
    QMenu *menu = list->rowMenu(row.data(BookListModel::BookIdRole).toUuid(), list);
    menu->popup(list->viewport()->mapToGlobal(list->visualRect(row).center()));
    Shot::settle();
}

// A click on the found first row, then one on the failed row's message:
// the failed row alone is selected and the list keeps the focus.
void mainListFailedSelected(Shot &shot)
{
    fillList(shot.world());
    ContentView *view = shot.mainWindow();
    BookListView *list = view->scanningScreen()->bookList();
    for (const int row : {0, 3}) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        const QPoint global = list->viewport()->mapToGlobal(
            QPoint(rect.left() + rect.width() / 3, rect.center().y() + rect.height() / 5));
        if (QWidget *target = QApplication::widgetAt(global))
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
    }
    Shot::settle();
}

// A list longer than the window: two found books over thirty that are no
// valid ISBN. The second row is made current, scrolled just out of view with
// the wheel, and Tab gives its "Retry" the focus, which brings the row back.
void mainListRetryFocused(Shot &shot)
{
    WindowWorld &world = shot.world();
    fillList(world);
    world.lookup.holdAnswers = false;
    for (int n = 0; n < 30; ++n) {
        world.lookup.answers.insert(sampleISBN(n), BookLookup::LookupError::invalidISBN());
        world.session.add(sampleISBN(n));
    }
    Shot::settle();
    ContentView *view = shot.mainWindow();
    BookListView *list = view->scanningScreen()->bookList();
    view->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(view->window()))
        qWarning("the window did not become active");
    list->setFocus();
    for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down})
        QTest::keyClick(list, key);
    const QRect row = list->visualRect(list->currentIndex());
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + row.bottom() + 1);
    Shot::settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Shot::settle();
}

// The scanning list with the keyboard focus in an active window: its current
// row shows the focus ring, here on a row the user deselected with Ctrl and
// a click beside the selected row above it; in a dark palette, on the
// current row selected, where the ring must show on the selection's colour.
void focusCurrentRow(Shot &shot, bool dark)
{
    fillList(shot.world());
    ContentView *view = shot.mainWindow();
    if (dark)
        view->window()->setPalette(darkPalette());
    BookListView *list = view->scanningScreen()->bookList();
    view->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(view->window()))
        qWarning("the window did not become active");
    list->setFocus();
    for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Down})
        QTest::keyClick(list, key);
    if (!dark) {
        QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    }
    Shot::settle();
}

void mainListFocusedCurrent(Shot &shot)
{
    focusCurrentRow(shot, false);
}

void mainListFocusedCurrentDark(Shot &shot)
{
    focusCurrentRow(shot, true);
}

// The edit sheet opened from the scanning list on a failed book.
void mainEditFailedBook(Shot &shot)
{
    fillList(shot.world());
    ContentView *view = shot.mainWindow();
    BookListView *list = view->scanningScreen()->bookList();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (index.data(BookListModel::RowKindRole).value<BookListModel::RowKind>()
            == BookListModel::RowKind::failed) {
            emit list->editRequested(index.data(BookListModel::BookIdRole).toUuid());
            break;
        }
    }
    Shot::settle(200);
}
