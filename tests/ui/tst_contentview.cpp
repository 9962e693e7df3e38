/*
 * Tests ContentView, the window that switches between the ScanningScreen and a review screen,
 * against a WindowWorld of fakes. The fakes cover camera access and backend, lookup, session,
 * tracker, clock, motion, file chooser and contact. Window builds the view only in show(), so a
 * test can adjust the world's fields first. The tests cover camera messages and the camera menu,
 * and the camera starting and stopping with the screen and the address. They also cover the switch
 * animation, manual entry, keyboard-only use and the edit sheet's lifetime.
 */
#include "WindowWorld.h"
#include "ui/AchievementCard.h"
#include "ui/BookEditForm.h"
#include "ui/BookListModel.h"
#include "ui/BookListView.h"
#include "ui/CameraArea.h"
#include "ui/ClearableTextField.h"
#include "ui/ContentView.h"
#include "ui/ReviewList.h"
#include "ui/ReviewView.h"
#include "ui/ScanHandler.h"
#include "ui/ScanningScreen.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Most tests add this ISBN; tests needing a second book type 9780131103627 inline.
const QString isbn = QStringLiteral("9780262033848");

struct Window
{
    // Members are destroyed in reverse order, so the view, built from the world's context, goes
    // before the world.
    WindowWorld world;
    std::unique_ptr<ContentView> view;

    // Passing false gives a world with no stored address, which cameraWaitsForAddress needs.
    explicit Window(bool withAddress = true)
        : world(withAddress)
    { }
    // The view is created here rather than in the constructor, so that settings a test made on the
    // world are in place when the view is built.
    ContentView &show()
    {
        view = std::make_unique<ContentView>(world.context());
        view->resize(900, 640);
        view->show();
        view->activateWindow();
        // Only warns, so the test goes on and fails later at the first check that needs focus.
        if (!QTest::qWaitForWindowActive(view.get()))
            qWarning("the window did not become active");
        return *view;
    }
    // Valid only after show() has built the view.
    ScanningScreen &screen() { return *view->scanningScreen(); }
    BarcodeCamera::Status status() const { return view->camera().status(); }
};

} // namespace

class TestContentView : public QObject
{
    Q_OBJECT

private slots:
    void cameraStatuses_data()
    {
        QTest::addColumn<CameraAccess::Status>("access");
        QTest::addColumn<int>("cameras");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        // The camera states: denied with one camera, authorized with none, undetermined as
        // starting, and authorized with one as running. The last two expect no message at all.
        QTest::newRow("denied") << CameraAccess::Status::Denied << 1 << "Camera access is off."
                                << "Allow it in your desktop's privacy settings, or ask for your "
                                   "user to be added to the \"video\" group.";
        QTest::newRow("no camera") << CameraAccess::Status::Authorized << 0 << "No camera found."
                                   << "You can still type or paste ISBNs below.";
        QTest::newRow("starting") << CameraAccess::Status::NotDetermined << 1 << ""
                                  << "";
        QTest::newRow("running") << CameraAccess::Status::Authorized << 1 << ""
                                 << "";
    }
    // Each status has its content; typing still works whatever the camera.
    void cameraStatuses()
    {
        QFETCH(CameraAccess::Status, access);
        QFETCH(int, cameras);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        Window window;
        window.world.access = access;
        // mid(0, n) keeps the first n cameras, so 0 empties the list.
        window.world.cameras = window.world.cameras.mid(0, cameras);
        window.show();
        CameraArea *area = window.screen().cameraArea();
        // Polled because the camera state settles after the window shows.
        QTRY_COMPARE(area->messageTitle(), title);
        QCOMPARE(area->messageDetail(), detail);
        if (access == CameraAccess::Status::NotDetermined)
            QCOMPARE(area->currentContent()->accessibleName(), QStringLiteral("Starting camera"));
        if (title.isEmpty() && access == CameraAccess::Status::Authorized)
            QTRY_COMPARE(area->currentContent()->accessibleName(), QStringLiteral("Camera view"));

        // Typing an ISBN and pressing Return adds a book whatever the camera's state.
        QTest::keyClicks(window.screen().manualField(), isbn);
        QTest::keyClick(window.screen().manualField(), Qt::Key_Return);
        QCOMPARE(window.world.session.books().size(), 1);
    }

    // The round menu only with two or more cameras; names exactly as given,
    // the one in use checked, the list asked afresh as the menu opens.
    void cameraMenu()
    {
        Window window;
        window.show();
        QTRY_COMPARE(window.status(), BarcodeCamera::Status::Running);
        QToolButton *button = window.screen().cameraArea()->cameraMenuButton();
        // With a single camera the menu button stays hidden.
        QVERIFY(button->isHidden());
        QCOMPARE(button->accessibleName(), QStringLiteral("Switch Camera"));

        // With the camera already present, plugging in two more makes the three items checked
        // below.
        window.world.backend->plug({QStringLiteral("cam-1"), QStringLiteral("Camera & <b>1</b>")});
        window.world.backend->plug({QStringLiteral("cam-2"), QStringLiteral("camera.name.key")});
        QTRY_VERIFY(!button->isHidden());
        QMenu *menu = window.screen().cameraArea()->cameraMenu();
        // Emitting aboutToShow by hand rebuilds the items without opening the menu.
        emit menu->aboutToShow();
        QList<QAction *> items = menu->actions();
        QCOMPARE(items.size(), 3);
        // Qt treats a single & as a mnemonic marker, so the name's & is doubled to show literally.
        // The markup stays plain text.
        QCOMPARE(items[1]->text(), QStringLiteral("Camera && <b>1</b>"));
        QCOMPARE(items[2]->text(), QStringLiteral("camera.name.key"));
        QVERIFY(items[0]->isChecked());
        QVERIFY(!items[1]->isChecked());
        items[2]->trigger();
        // Switching is asynchronous, so the test polls.
        QTRY_COMPARE(window.view->camera().currentID(), QStringLiteral("cam-2"));
        emit menu->aboutToShow();
        // Rebuilding the menu moves the check mark to the camera now in use.
        QVERIFY(menu->actions()[2]->isChecked());
    }

    // At first launch the camera waits for the address, then starts at once.
    void cameraWaitsForAddress()
    {
        Window window(false);
        window.show();
        QCOMPARE(window.status(), BarcodeCamera::Status::Idle);
        // Without an address the camera stays idle and the area reports that it is stopped.
        QCOMPARE(window.screen().cameraArea()->messageTitle(), QStringLiteral("Camera stopped."));
        window.world.contact.save(QStringLiteral("reader@example.org"));
        QTRY_COMPARE(window.status(), BarcodeCamera::Status::Running);
    }

    // The review screen stops the camera; coming back starts it again.
    void cameraFollowsTheScreen()
    {
        Window window;
        // Held answers keep the added book in its looking state.
        window.world.lookup.holdAnswers = true;
        window.show();
        QTRY_COMPARE(window.status(), BarcodeCamera::Status::Running);
        window.world.session.add(isbn);
        window.view->setReviewing(true);
        // The camera goes idle at once, before the slide ends, and cameraBounds is then empty.
        QCOMPARE(window.status(), BarcodeCamera::Status::Idle);
        QVERIFY(!window.view->cameraBounds());
        QTRY_VERIFY(!window.view->isSwitching());
        QVERIFY(window.screen().isHidden());

        window.view->setReviewing(false);
        QTRY_COMPARE(window.status(), BarcodeCamera::Status::Running);
        QTRY_VERIFY(!window.view->isSwitching());
        // Coming back discards the review screen.
        QVERIFY(!window.view->reviewScreen());
        // cameraBounds is expected to be the camera area's rectangle in the view's coordinates.
        QCOMPARE(window.view->cameraBounds(),
                 QRect(window.screen().cameraArea()->mapTo(window.view.get(), QPoint()),
                       window.screen().cameraArea()->size()));
        window.view->hide();
        // Hiding the view stops the camera as well.
        QCOMPARE(window.status(), BarcodeCamera::Status::Idle);
    }

    // The screens slide, or only fade with reduced motion.
    void switchMotion()
    {
        // Each pass builds a fresh window, which is destroyed at the end of that pass.
        for (bool reduce : {false, true}) {
            Window window;
            window.world.motion.setReduceMotion(reduce);
            window.show();
            window.view->setReviewing(true);
            // Only reduced motion puts a graphics effect on the scanning screen. That is the fade;
            // the slide uses none.
            QCOMPARE(window.view->scanningScreen()->graphicsEffect() != nullptr, reduce);
            QTRY_VERIFY(!window.view->isSwitching());
            // Either way, the review screen ends up filling the view.
            QCOMPARE(window.view->reviewScreen()->geometry(), window.view->rect());
        }
    }

    // Back then Next while the old review screen still slides out: the
    // visit gets a new screen, without the last visit's message or "Done",
    // and Return there empties nothing.
    void everyVisitGetsANewReviewScreen()
    {
        Window window;
        BookMetadata record;
        record.title = QStringLiteral("Structure and Interpretation");
        record.isbn = isbn;
        window.world.lookup.answers.insert(isbn, record);
        window.show();
        window.world.session.add(isbn);
        window.world.tracker.setPending(std::nullopt); // the first book's card, dismissed
        QTRY_COMPARE(window.world.session.foundMetadata().size(), 1);
        // The file dialog will answer with this path inside the world's directory.
        window.world.fileChooser.answer = window.world.dir.filePath(QStringLiteral("list.ris"));
        window.view->setReviewing(true);
        QTRY_VERIFY(!window.view->isSwitching());
        auto *first = qobject_cast<ReviewView *>(window.view->reviewScreen());
        // Exporting to a new file shows "Done" and an export status that the second visit must not
        // repeat.
        first->runExport(ReviewView::Destination::newFile, ExportService::Format::ris);
        QVERIFY(!first->doneButton()->isHidden());
        const QString exported = first->statusLabel()->text();
        QVERIFY(exported.startsWith(QStringLiteral("Exported 1 book")));

        // Back starts the switch, and Next is pressed again before it ends.
        first->backButton()->click();
        QVERIFY(window.view->isSwitching());
        window.view->setReviewing(true);
        auto *second = qobject_cast<ReviewView *>(window.view->reviewScreen());
        QVERIFY(second != first);
        QVERIFY(second->doneButton()->isHidden());
        QVERIFY(second->statusLabel()->text() != exported);
        QTRY_VERIFY(!window.view->isSwitching());
        QCOMPARE(second->geometry(), window.view->rect());
        // Once the switch settles, only the new review screen is left in the view.
        QCOMPARE(window.view->findChildren<ReviewView *>().size(), 1);
        QVERIFY(second->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(second, Qt::Key_Return);
        // Return on the new screen leaves the one book in place, and the view stays on review.
        QCOMPARE(window.world.session.books().size(), 1);
        QVERIFY(window.view->isReviewing());
    }

    // Typed text: "Add" only for a candidate, Return submits anything, the
    // field empties, no flash.
    void manualEntry()
    {
        Window window;
        window.world.lookup.holdAnswers = true;
        window.show();
        ClearableTextField *field = window.screen().manualField();
        QPushButton *add = window.screen().addButton();
        QVERIFY(!add->isEnabled());
        QTest::keyClicks(field, QStringLiteral("hello"));
        // Add stays disabled for text that is not an ISBN candidate.
        QVERIFY(!add->isEnabled());
        // Return submits even "hello": the field empties and no book is added.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(field->text().isEmpty());
        QVERIFY(window.world.session.books().isEmpty());

        QTest::keyClicks(field, isbn);
        QVERIFY(add->isEnabled());
        add->click();
        QVERIFY(field->text().isEmpty());
        QCOMPARE(window.world.session.books().size(), 1);
        // Neither the scan handler nor the camera area shows a flash for a typed entry.
        QVERIFY(!window.view->scanHandler().feedback());
        QVERIFY(!window.screen().cameraArea()->feedbackView());

        QTest::keyClicks(field, isbn);
        QTest::keyClick(field, Qt::Key_Return);
        // The same ISBN again adds no second book; its existing row is selected instead.
        QCOMPARE(window.world.session.books().size(), 1);
        QCOMPARE(window.screen().bookList()->selectedIds().size(), 1);
        QVERIFY(field->text().isEmpty());
    }

    void footerAndNext()
    {
        Window window;
        window.world.lookup.holdAnswers = true;
        window.show();
        QCOMPARE(window.screen().countLabel()->text(), QStringLiteral("0 scanned"));
        // Next is disabled with no books.
        QVERIFY(!window.screen().nextButton()->isEnabled());
        window.world.session.add(isbn);
        window.world.tracker.setPending(std::nullopt); // the first book's card, dismissed
        QCOMPARE(window.screen().countLabel()->text(), QStringLiteral("1 scanned"));
        window.world.session.add(QStringLiteral("9780131103627"));
        QCOMPARE(window.screen().countLabel()->text(), QStringLiteral("2 scanned"));
        QVERIFY(window.screen().nextButton()->isEnabled());
        // Return presses a focused button, else it is the default action.
        window.screen().manualField()->setText(isbn);
        window.screen().addButton()->setFocus();
        QTest::keyClick(window.screen().addButton(), Qt::Key_Return);
        // Return on the focused Add adds the typed ISBN and empties the field without switching
        // screens.
        QTRY_VERIFY(window.screen().manualField()->text().isEmpty());
        QVERIFY(!window.view->isReviewing());
        window.screen().bookList()->setFocus();
        QTest::keyClick(window.screen().bookList(), Qt::Key_Return);
        // Return in the list falls through to the default action, Next.
        QTRY_VERIFY(window.view->isReviewing());
    }

    // The flash of a camera scan shows over the camera area.
    void scanFlash()
    {
        Window window;
        window.world.lookup.holdAnswers = true;
        window.show();
        // Feeds the ISBN as if the camera had recognised it.
        window.view->camera().onISBN(isbn);
        ScanFeedbackView *flash = window.screen().cameraArea()->feedbackView();
        QVERIFY(flash);
        QCOMPARE(flash->kind(), ScanFeedback::Kind::recognized);
        window.world.clock->advance(1s);
        // Advancing the fake clock by 1 s removes the flash without any event processing.
        QVERIFY(!window.screen().cameraArea()->feedbackView());
    }

    // Keyboard alone: the field, "Add" when enabled, the list, "Next"; the
    // Delete key in the list and the context-menu key on its current row.
    void keyboardAlone()
    {
        Window window;
        window.world.lookup.holdAnswers = true;
        window.show();
        ScanningScreen &screen = window.screen();
        screen.manualField()->setFocus();
        QTest::keyClicks(screen.manualField(), isbn);
        QTest::keyClick(screen.manualField(), Qt::Key_Tab);
        // Tab reaches Add because typing the ISBN enabled it.
        QCOMPARE(QApplication::focusWidget(), screen.addButton());
        QTest::keyClick(screen.addButton(), Qt::Key_Space);
        QCOMPARE(window.world.session.books().size(), 1);
        // The first book's new-rank card holds the keys until dismissed.
        QVERIFY(qobject_cast<AchievementCard *>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Escape dismisses the card and gives the focus back to the field.
        QCOMPARE(QApplication::focusWidget(), screen.manualField());
        QTest::keyClicks(screen.manualField(), QStringLiteral("9780131103627"));
        QTest::keyClick(screen.manualField(), Qt::Key_Return);
        QTest::keyClick(screen.manualField(), Qt::Key_Tab);
        // After Return the field is empty, so Add is disabled and Tab skips it, going straight to
        // the list.
        QCOMPARE(QApplication::focusWidget(), screen.bookList());
        QTest::keyClick(screen.bookList(), Qt::Key_End);
        // End selects the last row, the second book.
        QCOMPARE(screen.bookList()->selectedIds(),
                 QSet<QUuid> {window.world.session.books().last().id});
        QTest::keyClick(screen.bookList(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen.nextButton());
        QTest::keyClick(screen.nextButton(), Qt::Key_Backtab);
        // Backtab returns to the list, and Delete removes the selected book, leaving 1 of the 2.
        QTest::keyClick(screen.bookList(), Qt::Key_Delete);
        QCOMPARE(window.world.session.books().size(), 1);

        // "Next" takes the focus to the review list, and back to the field.
        QTest::keyClick(screen.bookList(), Qt::Key_Tab);
        QTest::keyClick(screen.nextButton(), Qt::Key_Space);
        QVERIFY(window.view->isReviewing());
        auto *review = qobject_cast<ReviewView *>(window.view->reviewScreen());
        QCOMPARE(QApplication::focusWidget(), review->list());
        window.view->setReviewing(false);
        QCOMPARE(QApplication::focusWidget(), screen.manualField());
    }

    // Double click, the row's "Edit…" and the accessible action "Edit" all
    // open the edit sheet, for a book in every state; saving stores the
    // record, which makes the book found.
    void editSheetFromTheScanningList_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("state");
        // Three ways times three states gives nine rows, named like "menu, failed".
        for (const char *way : {"double click", "menu", "accessible"}) {
            for (const char *state : {"looking", "failed", "found"})
                QTest::addRow("%s, %s", way, state) << way << state;
        }
    }
    void editSheetFromTheScanningList()
    {
        QFETCH(QString, way);
        QFETCH(QString, state);
        Window window;
        BookMetadata record;
        record.title = QStringLiteral("Catalogued");
        record.isbn = isbn;
        // Each state comes from the lookup: a record for found, a notFound error for failed, or
        // held answers for looking.
        if (state == "found")
            window.world.lookup.answers.insert(isbn, std::optional<BookMetadata>(record));
        else if (state == "failed")
            window.world.lookup.answers.insert(isbn, BookLookup::LookupError::notFound());
        else
            window.world.lookup.holdAnswers = true;
        window.show();
        window.world.session.add(isbn);
        // Polled until the first book's row reaches the kind the state asks for.
        QTRY_COMPARE(BookListModel::kind(window.world.session.books().first()),
                     state == "found"        ? BookListModel::RowKind::found
                         : state == "failed" ? BookListModel::RowKind::failed
                                             : BookListModel::RowKind::looking);
        const QUuid id = window.world.session.books().first().id;
        BookListView *list = window.screen().bookList();
        if (way == "double click") {
            const QPoint centre = list->visualRect(list->bookModel()->index(0)).center();
            // The single click selects the row before the double click opens it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        } else if (way == "menu") {
            std::unique_ptr<QMenu> menu(list->rowMenu(id, list));
            QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Edit…"));
            menu->actions().at(0)->trigger();
        } else {
            // The list's first accessible child is the first row.
            QAccessibleInterface *row = QAccessible::queryAccessibleInterface(list)->child(0);
            row->actionInterface()->doAction(QStringLiteral("Edit"));
        }
        BookEditForm *form = window.view->editSheet();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->bookId(), id);
        QCOMPARE(form->field(QStringLiteral("Title"))->text(),
                 state == "found" ? record.title : QString());
        form->field(QStringLiteral("Title"))->setText(QStringLiteral("Typed by hand"));
        form->saveButton()->click();
        const ScannedBook &book = window.world.session.books().first();
        // Saving gives the book a record even when its lookup was still pending or had failed.
        QVERIFY(book.metadata());
        QCOMPARE(book.metadata()->title, QStringLiteral("Typed by hand"));
        QTRY_VERIFY(!window.view->editSheet());
        // A found row has no "Retry" button.
        QVERIFY(!list->retryButton(id));
        // Polled until the row buttons, Retry among them, are gone from the viewport.
        QTRY_VERIFY(list->viewport()->findChildren<QPushButton *>().isEmpty());
    }

    // One sheet at a time; it closes when its book leaves the list.
    void editSheetFollowsItsBook()
    {
        Window window;
        window.world.lookup.holdAnswers = true;
        window.show();
        window.world.session.add(isbn);
        window.world.session.add(QStringLiteral("9780131103627"));
        const QUuid first = window.world.session.books().at(0).id;
        const QUuid second = window.world.session.books().at(1).id;
        QAccessibleInterface *list =
            QAccessible::queryAccessibleInterface(window.screen().bookList());
        list->child(0)->actionInterface()->doAction(QStringLiteral("Edit"));
        QPointer<BookEditForm> form = window.view->editSheet();
        QVERIFY(form);
        list->child(1)->actionInterface()->doAction(QStringLiteral("Edit"));
        // Asking to edit the second book while a sheet is open keeps the same sheet on the first
        // book.
        QCOMPARE(window.view->editSheet(), form.data());
        QCOMPARE(form->bookId(), first);
        QCOMPARE(window.view->findChildren<BookEditForm *>().size(), 1);
        window.world.session.remove({second});
        // Removing another book leaves the sheet open.
        QVERIFY(form && form->isVisible());
        window.world.session.remove({first});
        // Removing the sheet's own book closes it, and the QPointer turns null once the sheet is
        // deleted.
        QTRY_VERIFY(!form);
        QVERIFY(!window.view->editSheet());
    }

    // Leaving a screen closes its edit sheet as Cancel does, also when "Next"
    // or "Back" is pressed through its accessibility action, which does not
    // heed the sheet's modality.
    void leavingAScreenClosesItsSheet()
    {
        Window window;
        window.world.lookup.holdAnswers = true;
        window.show();
        window.world.session.add(isbn);
        const QUuid id = window.world.session.books().first().id;
        // Presses through the accessibility interface, which ignores the sheet's modality as a
        // mouse click would not.
        const auto press = [](QPushButton *button) {
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        };
        QAccessible::queryAccessibleInterface(window.screen().bookList())
            ->child(0)
            ->actionInterface()
            ->doAction(QStringLiteral("Edit"));
        QPointer<BookEditForm> sheet = window.view->editSheet();
        QVERIFY(sheet && sheet->isVisible());
        sheet->field(QStringLiteral("Title"))->setText(QStringLiteral("Typed by hand"));
        press(window.screen().nextButton());
        QTRY_VERIFY(window.view->isReviewing());
        QTRY_VERIFY(!sheet);
        // The typed title was not stored, so leaving acted as Cancel.
        QVERIFY(!window.world.session.books().first().metadata());

        QTRY_VERIFY(!window.view->isSwitching());
        auto *review = qobject_cast<ReviewView *>(window.view->reviewScreen());
        // The review screen opens its own edit sheet.
        review->edit(id);
        sheet = review->editSheet();
        QVERIFY(sheet && sheet->isVisible());
        sheet->field(QStringLiteral("Title"))->setText(QStringLiteral("Typed by hand"));
        press(review->backButton());
        QTRY_VERIFY(!window.view->isReviewing());
        QTRY_VERIFY(!sheet);
        QVERIFY(!window.world.session.books().first().metadata());
        // No edit sheet is left anywhere in the view.
        QVERIFY(window.view->findChildren<BookEditForm *>().isEmpty());
    }

    void minimumSize()
    {
        Window window;
        window.show();
        QCOMPARE(window.view->minimumSize(), QSize(760, 620));
        window.view->resize(760, 620);
        // At the minimum size the camera area is expected to shrink to at most 480, while the list
        // keeps at least 360.
        QTRY_VERIFY(window.screen().cameraArea()->width() <= 480);
        QVERIFY(window.screen().bookList()->width() >= 360);
    }
};

QTEST_MAIN(TestContentView)
#include "tst_contentview.moc"
