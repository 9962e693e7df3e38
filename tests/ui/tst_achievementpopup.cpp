#include "ui/AchievementCard.h"
#include "ui/AchievementPopup.h"
#include "ui/ConfettiView.h"
#include "ui/MotionPreference.h"

#include "AccessibleTree.h"
#include "FocusKeys.h"
#include "RecordingAnnouncer.h"
#include "SampleISBN.h"
#include "WindowWorld.h"
#include "model/AchievementTracker.h"
#include "model/StringTable.h"
#include "ui/BookListView.h"
#include "ui/ClearableTextField.h"
#include "ui/ContentView.h"
#include "ui/ScanHandler.h"
#include "ui/ScanningScreen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

Award award(std::int64_t books, const QString &title, std::int64_t count)
{
    return Award {Rank {books, title, title + QStringLiteral(" message.")}, count};
}

// A main window stand-in with a focused field, the popup over it, a tracker
// without a log file and a recording announcer.
struct Window
{
    MotionPreference motion;
    RecordingAnnouncer announcer;
    AchievementTracker tracker {std::nullopt, {}};
    QWidget window;
    QLineEdit *field = new QLineEdit(&window);
    AchievementPopup *popup = new AchievementPopup(&tracker, announcer, motion, &window);

    explicit Window(bool reduceMotion = false)
    {
        motion.setReduceMotion(reduceMotion);
        window.resize(800, 600);
        field->setGeometry(10, 10, 200, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    // A click where the user would click: on the topmost widget there.
    void clickAt(QPoint at)
    {
        QWidget *target = window.childAt(at);
        target = target ? target : &window;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, at));
    }

    QPoint cardCentre() const { return popup->card()->geometry().center(); }
};

enum class Dismissal { ok, backdrop, returnKey, escapeKey, spaceKey };

class TestAchievementPopup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(installStringTable()); }

    void eachDismissalClearsTheAward_data()
    {
        QTest::addColumn<Dismissal>("dismissal");
        QTest::newRow("OK") << Dismissal::ok;
        QTest::newRow("backdrop") << Dismissal::backdrop;
        QTest::newRow("Return") << Dismissal::returnKey;
        QTest::newRow("Escape") << Dismissal::escapeKey;
        QTest::newRow("Space") << Dismissal::spaceKey;
    }

    void eachDismissalClearsTheAward()
    {
        QFETCH(Dismissal, dismissal);
        Window w;
        QVERIFY(w.popup->isHidden());
        w.tracker.setPending(award(10, QStringLiteral("Bookworm"), 10));
        QVERIFY(w.popup->isVisible());
        QCOMPARE(w.popup->geometry(), w.window.rect());
        QCOMPARE(QApplication::focusWidget(), w.popup->card());
        QCOMPARE(w.announcer.posted,
                 (QList<RecordingAnnouncer::Announcement> {
                     {QStringLiteral("New rank: Bookworm. Bookworm message."), 90}}));

        switch (dismissal) {
        case Dismissal::ok:
            QTest::mouseClick(w.popup->card()->okButton(), Qt::LeftButton);
            break;
        case Dismissal::backdrop:
            w.clickAt(QPoint(5, 5)); // over the field, through the confetti
            break;
        case Dismissal::returnKey:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case Dismissal::escapeKey:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Dismissal::spaceKey:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            break;
        }
        QVERIFY(!w.tracker.pending());
        QCOMPARE(QApplication::focusWidget(), w.field);
        QTRY_VERIFY(w.popup->isHidden());
        QCOMPARE(w.announcer.posted.size(), 1);
    }

    // Someone typing when the card comes up (a fast typist, a barcode
    // scanner that types) goes on typing where they were: a key that types
    // text dismisses the card and goes, with the keys after it, to the
    // control that had the focus. The card's own keys go nowhere else, and
    // other keys leave the card up.
    void keysOnTheCard_data()
    {
        QTest::addColumn<bool>("onOK");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<QString>("field");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("digit") << false << Qt::Key_7 << none << true << u"9787"_s;
        QTest::newRow("letter") << false << Qt::Key_X << none << true << u"978x"_s;
        QTest::newRow("hyphen") << false << Qt::Key_Minus << none << true << u"978-"_s;
        QTest::newRow("keypad digit")
            << false << Qt::Key_0 << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << u"9780"_s;
        QTest::newRow("digit on OK") << true << Qt::Key_5 << none << true << u"9785"_s;
        QTest::newRow("Return") << false << Qt::Key_Return << none << true << u"978"_s;
        QTest::newRow("Escape") << false << Qt::Key_Escape << none << true << u"978"_s;
        QTest::newRow("Space") << false << Qt::Key_Space << none << true << u"978"_s;
        QTest::newRow("Backspace") << false << Qt::Key_Backspace << none << false << u"978"_s;
        QTest::newRow("Ctrl+V") << false << Qt::Key_V << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << false << u"978"_s;
    }

    void keysOnTheCard()
    {
        QFETCH(bool, onOK);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, dismissed);
        QFETCH(QString, field);
        Window w;
        FocusKeys::type(u"978"_s);
        QCOMPARE(w.field->text(), u"978"_s);
        w.tracker.setPending(award(10, u"Bookworm"_s, 10));
        QCOMPARE(QApplication::focusWidget(), w.popup->card());
        if (onOK) {
            FocusKeys::press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w.popup->card()->okButton());
        }

        FocusKeys::press(key, modifiers);
        QCOMPARE(!w.tracker.pending(), dismissed);
        QCOMPARE(w.field->text(), field);
        if (!dismissed) {
            QVERIFY(w.popup->card()->isAncestorOf(QApplication::focusWidget())
                    || QApplication::focusWidget() == w.popup->card());
            return;
        }
        QCOMPARE(QApplication::focusWidget(), w.field);
        FocusKeys::type(u"12"_s);
        QCOMPARE(w.field->text(), field + u"12"_s);
        QTRY_VERIFY(w.popup->isHidden());
    }

    void clicksOnTheCardDoNotDismiss()
    {
        Window w;
        w.tracker.setPending(award(1, QStringLiteral("First Page"), 1));
        const QPoint centre = w.cardCentre();
        w.clickAt(centre);
        w.clickAt(w.popup->card()->geometry().topLeft() + QPoint(40, 40)); // the panel's edge
        const QLabel *title = w.popup->card()->findChild<QLabel *>();
        w.clickAt(title->mapTo(&w.window, title->rect().center()));
        QVERIFY(w.tracker.pending());
        QVERIFY(w.popup->isVisible());
    }

    void focusStaysInTheCard()
    {
        Window w;
        w.tracker.setPending(award(1, QStringLiteral("First Page"), 1));
        AchievementCard *card = w.popup->card();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card->okButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card);
        // Return on the focused button dismisses too, and the focus goes back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!w.tracker.pending());
        QCOMPARE(QApplication::focusWidget(), w.field);
    }

    void replacingAwardChangesTextsInPlace()
    {
        Window w;
        w.tracker.setPending(award(1, QStringLiteral("First Page"), 1));
        AchievementCard *card = w.popup->card();
        QCOMPARE(card->title(), QStringLiteral("First Page"));
        QCOMPARE(card->countText(), QStringLiteral("1 book scanned"));
        QVERIFY(!card->isBouncing());
        const ConfettiView *confetti = w.popup->confetti();
        QVERIFY(confetti);

        w.tracker.setPending(award(10, QStringLiteral("Bookworm"), 12));
        QCOMPARE(card->title(), QStringLiteral("Bookworm"));
        QCOMPARE(card->message(), QStringLiteral("Bookworm message."));
        QCOMPARE(card->countText(), QStringLiteral("12 books scanned"));
        QVERIFY(card->isBouncing());
        QCOMPARE(w.popup->confetti(), confetti); // no second burst
        QCOMPARE(QApplication::focusWidget(), card);
        QCOMPARE(w.announcer.posted.size(), 2);
        QCOMPARE(w.announcer.posted.last().text,
                 QStringLiteral("New rank: Bookworm. Bookworm message."));
    }

    void awardWaitingAtStartIsShownNotAnnounced()
    {
        MotionPreference motion;
        RecordingAnnouncer announcer;
        AchievementTracker tracker {std::nullopt, {}};
        tracker.setPending(award(1, QStringLiteral("First Page"), 1));
        QWidget window;
        window.resize(640, 480);
        auto *popup = new AchievementPopup(&tracker, announcer, motion, &window);
        window.show();
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->card()->title(), QStringLiteral("First Page"));
        QVERIFY(announcer.posted.isEmpty());
    }

    // The backdrop and the confetti are decoration: a screen reader meets the
    // card as the host's child, and nothing unnamed around it.
    void onlyTheCardIsOnTheAccessibilityTree()
    {
        Window w;
        w.tracker.setPending(award(1, QStringLiteral("First Page"), 1));
        QVERIFY(w.popup->confetti());
        QCOMPARE(accessibleTree(&w.window).mid(0, 2), (QObjectList {w.field, w.popup->card()}));
        QVERIFY(!accessibleTree(&w.window).contains(w.popup));
        QVERIFY(!accessibleTree(&w.window).contains(w.popup->confetti()));
        QAccessibleInterface *host = QAccessible::queryAccessibleInterface(&w.window);
        QAccessibleInterface *card = QAccessible::queryAccessibleInterface(w.popup->card());
        QCOMPARE(host->childCount(), 2);
        QCOMPARE(host->indexOfChild(card), 1);
        QCOMPARE(card->parent(), host);
        QCOMPARE(card->role(), QAccessible::Dialog);
        QCOMPARE(card->text(QAccessible::Name), QStringLiteral("New rank!"));

        // Withdrawn, the backdrop takes the card off the tree with it.
        w.popup->card()->okButton()->click();
        QTRY_VERIFY(w.popup->isHidden());
        QCOMPARE(accessibleTree(&w.window), QObjectList {w.field});
    }

    void noConfettiWithReducedMotion()
    {
        Window w(true);
        w.tracker.setPending(award(1, QStringLiteral("First Page"), 1));
        QVERIFY(w.popup->isVisible());
        QVERIFY(!w.popup->confetti());
        QVERIFY(!w.popup->findChild<ConfettiView *>());
    }

    void confettiStartsFromTheCameraOrTheCentre_data()
    {
        QTest::addColumn<std::optional<QPointF>>("origin");
        QTest::addColumn<QPointF>("emitter");
        QTest::newRow("camera area")
            << std::optional<QPointF>(QPointF(200, 150)) << QPointF(200, 150);
        // The review screen has no camera area.
        QTest::newRow("review screen") << std::optional<QPointF>() << QPointF(400, 300);
    }

    void confettiStartsFromTheCameraOrTheCentre()
    {
        QFETCH(std::optional<QPointF>, origin);
        QFETCH(QPointF, emitter);
        Window w;
        w.popup->setOrigin(origin);
        w.tracker.setPending(award(1, QStringLiteral("First Page"), 1));
        QCOMPARE(w.popup->confetti()->geometry(), w.window.rect());
        QCOMPARE(w.popup->confetti()->emitterPosition(), emitter);
    }

    void followsTheHostsSize()
    {
        Window w;
        w.tracker.setPending(award(1, QStringLiteral("First Page"), 1));
        w.window.resize(1000, 700);
        QCOMPARE(w.popup->geometry(), w.window.rect());
        QCOMPARE(w.popup->confetti()->geometry(), w.window.rect());
        QCOMPARE(w.popup->confetti()->emitterPosition(), QPointF(500, 350));
        QCOMPARE(w.cardCentre(), w.window.rect().center());
        QVERIFY(w.popup->card()->width() <= 320 + 2 * 24);
    }

    void firstScanInTheMainWindowCelebrates()
    {
        WindowWorld world;
        ContentView view(world.context());
        view.resize(900, 700);
        view.show();
        auto *popup = view.findChild<AchievementPopup *>();
        QVERIFY(popup);
        QCOMPARE(popup->geometry(), view.rect());
        QCOMPARE(popup->origin(), QRectF(*view.cameraBounds()).center());

        // The first book ever, typed, crosses the first rank; the card takes
        // the keys, and gives them back to the field.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QLineEdit *field = view.scanningScreen()->manualField();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("9780262033848"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(popup->isVisible());
        QCOMPARE(QApplication::focusWidget(), popup->card());
        QCOMPARE(popup->card()->title(), QStringLiteral("First Page"));
        QCOMPARE(popup->confetti()->emitterPosition(), *popup->origin());
        const auto announced = RecordingAnnouncer::Announcement {
            QStringLiteral("New rank: First Page. Your first book is in! Every library starts "
                           "with one."),
            Announcer::highPriority};
        QCOMPARE(world.announcer.posted.count(announced), 1);
        QTest::keyClick(popup->card(), Qt::Key_Return);
        QVERIFY(!world.tracker.pending());
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // A second ISBN typed straight after the one that crosses a rank, as a
    // barcode scanner types it: the card comes up and takes the focus, and
    // the second ISBN still lands in the field and is added and looked up.
    void isbnTypedAsTheCardComesUpIsAdded()
    {
        WindowWorld world;
        ContentView view(world.context());
        view.resize(900, 700);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto *popup = view.findChild<AchievementPopup *>();
        QLineEdit *field = view.scanningScreen()->manualField();
        field->setFocus();
        const QString first = u"9780316030571"_s;
        const QString second = u"9780980200447"_s;

        FocusKeys::type(first);
        FocusKeys::press(Qt::Key_Return);
        QVERIFY(popup->isVisible());
        QCOMPARE(QApplication::focusWidget(), popup->card());
        QCOMPARE(popup->card()->title(), u"First Page"_s);
        FocusKeys::type(second);
        QCOMPARE(field->text(), second);
        FocusKeys::press(Qt::Key_Return);

        QVERIFY(!world.tracker.pending());
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->text(), QString());
        QStringList listed;
        for (const ScannedBook &book : world.session.books())
            listed.append(book.isbn);
        QCOMPARE(listed.size(), 2);
        QVERIFY(listed.contains(first) && listed.contains(second));
        QCOMPARE(view.scanningScreen()->bookList()->model()->rowCount(), 2);
        QTRY_COMPARE(world.lookup.asked, (QStringList {first, second}));
        QCOMPARE(world.tracker.count(), 2);
    }

    // A card that comes up before its window has a focused control still
    // takes the focus as the window shows; a key that types text goes, with
    // those after it, to the control the host names. A control under the
    // backdrop given the focus meanwhile hands it back to the card, and
    // gets it when the card goes.
    void cardHoldsTheFocusOfAWindowShownAfterIt()
    {
        MotionPreference motion;
        RecordingAnnouncer announcer;
        AchievementTracker tracker {std::nullopt, {}};
        tracker.setPending(award(1, u"First Page"_s, 1));
        QWidget window;
        window.resize(800, 600);
        auto *field = new QLineEdit(&window);
        auto *other = new QLineEdit(&window);
        other->move(0, 40);
        auto *popup = new AchievementPopup(&tracker, announcer, motion, &window);
        popup->setFallbackFocus([field] { return field; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), popup->card());

        other->setFocus();
        QCOMPARE(QApplication::focusWidget(), popup->card());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!tracker.pending());
        QCOMPARE(QApplication::focusWidget(), other);

        field->setFocus();
        field->clear();
        other->hide();
        tracker.setPending(award(10, u"Bookworm"_s, 10));
        QCOMPARE(QApplication::focusWidget(), popup->card());
        other->show();
        other->setFocus();
        other->hide(); // the control the card would give the focus back to
        FocusKeys::type(u"978"_s);
        QVERIFY(!tracker.pending());
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->text(), u"978"_s);
    }

    // A main window opened while the card is up (File > New Window) shows
    // the card with the focus: Escape there dismisses it, and an ISBN typed
    // straight away lands, whole, in that window's field.
    void cardInANewWindowHasTheFocus_data()
    {
        QTest::addColumn<bool>("typing");
        QTest::newRow("Escape") << false;
        QTest::newRow("an ISBN typed") << true;
    }
    void cardInANewWindowHasTheFocus()
    {
        QFETCH(bool, typing);
        WindowWorld world;
        ContentView first(world.context());
        first.resize(900, 700);
        first.show();
        QVERIFY(QTest::qWaitForWindowActive(&first));
        first.scanningScreen()->manualField()->setFocus();
        FocusKeys::type(u"9780316030571"_s);
        FocusKeys::press(Qt::Key_Return);
        QVERIFY(world.tracker.pending());

        // As the application makes a main window: the content first, then
        // the window around it.
        QMainWindow second;
        auto *content = new ContentView(world.context());
        second.setCentralWidget(content);
        second.resize(900, 700);
        second.show();
        second.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&second));
        auto *popup = content->findChild<AchievementPopup *>();
        QVERIFY(popup->isVisible());
        QCOMPARE(QApplication::focusWidget(), popup->card());

        QLineEdit *field = content->scanningScreen()->manualField();
        if (!typing) {
            FocusKeys::press(Qt::Key_Escape);
            QVERIFY(!world.tracker.pending());
            QCOMPARE(QApplication::focusWidget(), field);
            return;
        }
        const QString isbn = u"9780980200447"_s;
        FocusKeys::type(isbn);
        QVERIFY(!world.tracker.pending());
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->text(), isbn);
        FocusKeys::press(Qt::Key_Return);
        QCOMPARE(world.session.books().size(), 2);
        QCOMPARE(world.session.books().last().isbn, isbn);
    }

    // The card took the focus from a failed row's "Retry"; meanwhile the
    // camera saw a book already listed, whose row became current. When the
    // card goes the focus goes to the list, not to that "Retry" (no longer
    // a Tab stop), and the Menu key's "Remove" takes the book on screen.
    void focusGoesToTheListWhenTheRetryIsNoLongerATabStop()
    {
        WindowWorld world;
        ContentView view(world.context());
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        BookListView *list = view.scanningScreen()->bookList();
        QList<QUuid> ids;
        for (int n = 0; n < 4; ++n) {
            world.session.add(sampleISBN(n)); // no catalogue knows them
            ids.append(world.session.books().last().id);
        }
        world.tracker.setPending(std::nullopt);
        QTRY_VERIFY(list->retryButton(ids[1]) && list->retryButton(ids[3]));
        list->setFocus();
        FocusKeys::press("Home Down Tab");
        QCOMPARE(QApplication::focusWidget(), list->retryButton(ids[1]));

        world.tracker.setPending(award(10, u"Bookworm"_s, 10));
        auto *popup = view.findChild<AchievementPopup *>();
        QCOMPARE(QApplication::focusWidget(), popup->card());
        view.scanHandler().handleISBN(sampleISBN(3));
        QCOMPARE(list->idOf(list->currentIndex()), ids[3]);
        FocusKeys::press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), list);

        auto *menu = FocusKeys::menuKey();
        QVERIFY(menu);
        const auto close = qScopeGuard([menu] { menu->close(); });
        menu->actions().at(1)->trigger();
        QList<QUuid> left;
        for (const ScannedBook &book : world.session.books())
            left.append(book.id);
        QCOMPARE(left, (QList<QUuid> {ids[0], ids[1], ids[2]}));
    }

    // The window's menu bar lies outside the backdrop and works while the
    // card is up: a menu opened and closed with Escape leaves the menu bar's
    // keyboard mode on, as Alt starts it; Escape ends it with the focus on
    // the card, and the card dismissed gives it back to the list that had it.
    void menuBarWorksWhileTheCardIsUp_data()
    {
        QTest::addColumn<bool>("byAlt");
        QTest::newRow("a menu closed with Escape") << false;
        QTest::newRow("Alt") << true;
    }
    void menuBarWorksWhileTheCardIsUp()
    {
        QFETCH(bool, byAlt);
        WindowWorld world;
        QMainWindow window;
        auto *content = new ContentView(world.context());
        window.setCentralWidget(content);
        QMenu *file = window.menuBar()->addMenu(u"&File"_s);
        file->addAction(u"New Window"_s);
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        world.session.add(sampleISBN(0));
        world.tracker.setPending(std::nullopt);
        BookListView *list = content->scanningScreen()->bookList();
        list->setFocus();
        world.tracker.setPending(award(10, u"Bookworm"_s, 10));
        auto *popup = content->findChild<AchievementPopup *>();
        QCOMPARE(QApplication::focusWidget(), popup->card());

        if (byAlt) {
            FocusKeys::press(Qt::Key_Alt, Qt::AltModifier);
        } else {
            window.menuBar()->setActiveAction(file->menuAction());
            QTRY_COMPARE(QApplication::activePopupWidget(), file);
            QTest::keyClick(file, Qt::Key_Escape);
        }
        QCOMPARE(QApplication::focusWidget(), window.menuBar());
        FocusKeys::press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), popup->card());
        FocusKeys::press(Qt::Key_Escape);
        QVERIFY(!world.tracker.pending());
        QCOMPARE(QApplication::focusWidget(), list);
    }

    void reviewScreenAwardBurstsFromTheMiddle()
    {
        WindowWorld world;
        ContentView view(world.context());
        view.resize(900, 700);
        view.show();
        auto *popup = view.findChild<AchievementPopup *>();
        view.setReviewing(true);
        QCOMPARE(popup->origin(), std::nullopt);
        QTRY_VERIFY(!view.isSwitching());
        world.tracker.setPending(award(1, QStringLiteral("First Page"), 1));
        // Over the review screen, which came after it.
        QCOMPARE(view.childAt(5, 5), popup);
        QCOMPARE(popup->confetti()->emitterPosition(), QRectF(view.rect()).center());
    }

    void noTrackerShowsNothing()
    {
        MotionPreference motion;
        RecordingAnnouncer announcer;
        QWidget window;
        auto *popup = new AchievementPopup(nullptr, announcer, motion, &window);
        window.show();
        QVERIFY(popup->isHidden());
    }
};

QTEST_MAIN(TestAchievementPopup)
#include "tst_achievementpopup.moc"
