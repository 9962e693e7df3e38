/*
 * Drives the whole application on a window world of fakes. Each test builds its world before its
 * app, so the app, whose camera maker refers to the world, is destroyed first. The tests cover
 * windows sharing one scan session, the single-instance help, about and settings windows and what
 * a screen reader meets in them, the menus and their keys, the build's links, the first-use
 * sheet's help links, Delete reaching the focused field, and which state survives a restart.
 */
#include "AccessibleTree.h"
#include "RecordingBrowser.h"
#include "WindowWorld.h"
#include "app/VarneloApp.h"
#include "ui/AboutView.h"
#include "ui/ClearableTextField.h"
#include "ui/ContactEmailForm.h"
#include "ui/FirstUseSheet.h"
#include "ui/HelpView.h"
#include "ui/SettingsView.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

namespace {

BuildSettings testBuild()
{
    // The privacy and issue addresses here are the ones the link tests expect the browser to
    // receive.
    return {QStringLiteral("1.0"),
            QStringLiteral("7"),
            QStringLiteral("Copyright test"),
            QUrl(QStringLiteral("https://varnelo.example/privacy")),
            QUrl(QStringLiteral("https://varnelo.example/issues")),
            QStringLiteral("tips@varnelo.example"),
            QUrl(QStringLiteral("https://pay.example/"))};
}

// An application on the fakes of a window world, with the real tracker on
// the world's temporary data folder.
std::unique_ptr<VarneloApp> makeApp(WindowWorld &world)
{
    VarneloApp::Services services;
    services.achievements = AchievementTracker::makeDefault();
    services.lookupService = &world.lookup;
    services.contact = &world.contact;
    services.announcer = &world.announcer;
    services.motion = std::make_unique<MotionPreference>(true);
    services.clock = world.clock;
    // The lambda holds the world by reference, so the world must outlive the app; each test
    // declares the world first.
    services.cameraParts = [&world] { return world.cameraParts(); };
    // Returns an empty pointer, so no save or open dialog can ever appear in these tests.
    services.fileChooser = [](QWidget *) { return std::unique_ptr<ExportService::FileChooser>(); };
    return std::make_unique<VarneloApp>(std::move(services), testBuild());
}

QMenu *menu(QMainWindow *window, const QString &title)
{
    // Matches the title including its & mnemonic marker, as the action's text carries it.
    for (QAction *action : window->menuBar()->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

QAction *item(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

template<typename View>
int openCount()
{
    int count = 0;
    // Only visible top-level widgets count, so a window that has been closed but still exists is
    // not counted.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<View *>(widget) && widget->isVisible())
            ++count;
    return count;
}

} // namespace

class TestVarneloApp : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowsShareTheOneSession()
    {
        WindowWorld world;
        auto app = makeApp(world);
        MainWindow *first = app->openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // Triggering the menu item goes through the same path a user would take to open a second
        // window.
        item(menu(first, QStringLiteral("&File")), QStringLiteral("&New Window"))->trigger();
        QCOMPARE(app->mainWindows().size(), 2);
        MainWindow *second = app->mainWindows().last();
        // Address equality: both windows hold the very same session object, which is also the
        // app's.
        QCOMPARE(&second->session(), &first->session());
        QCOMPARE(&first->session(), &app->session());
        QVERIFY(first->minimumSizeHint().width() >= 760);
        QVERIFY(first->minimumSizeHint().height() >= 620);
        // A book added straight to the app's session appears in the second window's list with no
        // further step.
        app->session().add(QStringLiteral("9780306406157"));
        QCOMPARE(second->session().books().size(), 1);
        second->close();
        // QTRY_ polls, allowing the window to leave the list some time after close returns.
        QTRY_COMPARE(app->mainWindows().size(), 1);
    }

    void helpAboutAndSettingsAreSingleInstance()
    {
        WindowWorld world;
        auto app = makeApp(world);
        MainWindow *window = app->openMainWindow();
        HelpView *help = app->showHelp();
        QCOMPARE(item(menu(window, QStringLiteral("&Help")), QStringLiteral("Varnelo &Help"))
                     ->isEnabled(),
                 true);
        item(menu(window, QStringLiteral("&Help")), QStringLiteral("Varnelo &Help"))->trigger();
        // Triggering the menu item again and asking once more both return the existing window
        // rather than opening a second.
        QCOMPARE(app->showHelp(), help);
        QCOMPARE(openCount<HelpView>(), 1);
        QCOMPARE(help->windowTitle(), QStringLiteral("Varnelo Help"));

        AboutView *about = app->showAbout();
        item(menu(window, QStringLiteral("&Help")), QStringLiteral("&About Varnelo"))->trigger();
        QCOMPARE(app->showAbout(), about);
        QCOMPARE(openCount<AboutView>(), 1);
        QCOMPARE(about->windowTitle(), QStringLiteral("About Varnelo"));
        // Its icon is decoration, whatever interface Qt made the window first.
        QCOMPARE(pictures(about, 128).size(), 1);
        // The about icon exists as a picture but stays out of the accessible tree, however Qt
        // first built the window's interface.
        QVERIFY(!accessibleTree(about).contains(pictures(about, 128).first()));

        SettingsView *settings = app->showSettings();
        item(menu(window, QStringLiteral("&File")), QStringLiteral("&Settings…"))->trigger();
        QCOMPARE(app->showSettings(), settings);
        QCOMPARE(openCount<SettingsView>(), 1);

        // A screen reader meets each as a window named by its title.
        for (QWidget *view : std::initializer_list<QWidget *> {help, about, settings}) {
            QAccessibleInterface *window = QAccessible::queryAccessibleInterface(view);
            // Window, not the client-area role a plain widget shown as a window would otherwise
            // get.
            QCOMPARE(window->role(), QAccessible::Window);
            QCOMPARE(window->text(QAccessible::Name), view->windowTitle());
        }

        // Closed, it goes; asked again, a fresh one opens.
        help->close();
        // Once closed, the old help window no longer counts; asking again opens a fresh one.
        QTRY_COMPARE(openCount<HelpView>(), 0);
        QVERIFY(app->showHelp());
        QCOMPARE(openCount<HelpView>(), 1);
    }

    void menusHoldTheirItemsAndKeys()
    {
        WindowWorld world;
        auto app = makeApp(world);
        MainWindow *window = app->openMainWindow();
        QStringList titles;
        for (QAction *action : window->menuBar()->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList {u"&File"_qs, u"&Edit"_qs, u"&Help"_qs}));

        QStringList help;
        for (QAction *action : menu(window, u"&Help"_qs)->actions())
            help << (action->isSeparator() ? u"-"_qs : action->text());
        QCOMPARE(help,
                 (QStringList {u"Varnelo &Help"_qs, u"-"_qs, u"&Privacy Policy"_qs,
                               u"&Report an Issue…"_qs, u"-"_qs, u"&About Varnelo"_qs}));
        // Help answers both F1 and Ctrl+?, in that order.
        QCOMPARE(item(menu(window, u"&Help"_qs), u"Varnelo &Help"_qs)->shortcuts(),
                 (QList<QKeySequence> {QKeySequence(Qt::Key_F1),
                                       QKeySequence(Qt::CTRL | Qt::Key_Question)}));

        QMenu *file = menu(window, u"&File"_qs);
        QCOMPARE(item(file, u"&New Window"_qs)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(item(file, u"&Settings…"_qs)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QCOMPARE(item(file, u"&Close Window"_qs)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
        QCOMPARE(item(file, u"&Quit"_qs)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(item(menu(window, u"&Edit"_qs), u"&Delete"_qs)->shortcut(),
                 QKeySequence(Qt::Key_Delete));
    }

    void linksOpenTheBuildAddresses()
    {
        WindowWorld world;
        auto app = makeApp(world);
        MainWindow *window = app->openMainWindow();
        RecordingBrowser browser;
        item(menu(window, u"&Help"_qs), u"&Privacy Policy"_qs)->trigger();
        item(menu(window, u"&Help"_qs), u"&Report an Issue…"_qs)->trigger();
        // The addresses arrive in the order the items were triggered.
        QCOMPARE(browser.opened,
                 (QList<QUrl> {QUrl(u"https://varnelo.example/privacy"_qs),
                               QUrl(u"https://varnelo.example/issues"_qs)}));
    }

    // While the first-use sheet asks for the address it holds the window's
    // menu bar; help, the policy and about stay at hand on the sheet, keys
    // included.
    void helpItemsStayAtHandWhileTheSheetAsks()
    {
        // Built with false, this world opens the window with the first-use sheet, which the test
        // waits to see.
        WindowWorld world(false);
        auto app = makeApp(world);
        MainWindow *window = app->openMainWindow();
        auto *sheet = window->findChild<FirstUseSheet *>();
        QTRY_VERIFY(sheet->isVisible());
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));

        QStringList links;
        // Only direct children with a default action count, which picks out the link buttons bound
        // to the menu's actions; their text lacks the & markers.
        for (auto *link : sheet->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            if (link->defaultAction())
                links << link->text();
        QCOMPARE(links,
                 (QStringList {u"Varnelo Help"_qs, u"Privacy Policy"_qs, u"Report an Issue…"_qs,
                               u"About Varnelo"_qs}));

        // The key goes to the sheet's field, showing that the help shortcut works while the sheet
        // has focus.
        QTest::keyClick(sheet->form()->field(), Qt::Key_F1);
        QCOMPARE(openCount<HelpView>(), 1);
        app->showHelp()->close();
        QTRY_COMPARE(openCount<HelpView>(), 0);
        // The help window took activation, so the sheet is made active again before the second
        // key.
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QTest::keyClick(sheet->form()->field(), Qt::Key_Question, Qt::ControlModifier);
        QCOMPARE(openCount<HelpView>(), 1);

        RecordingBrowser browser;
        // Clicks every direct-child button whose text matches; a missing name clicks nothing.
        const auto click = [sheet](const QString &text) {
            for (auto *link : sheet->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
                if (link->text() == text)
                    link->click();
        };
        click(u"Privacy Policy"_qs);
        click(u"Report an Issue…"_qs);
        QCOMPARE(browser.opened,
                 (QList<QUrl> {QUrl(u"https://varnelo.example/privacy"_qs),
                               QUrl(u"https://varnelo.example/issues"_qs)}));
        click(u"About Varnelo"_qs);
        QCOMPARE(openCount<AboutView>(), 1);
        // The windows opened are not children of the blocked main window.
        QVERIFY(!app->showAbout()->parentWidget());
        QVERIFY(!app->showHelp()->parentWidget());
        QVERIFY(sheet->isVisible());
    }

    void deleteReachesTheFocusedWidget()
    {
        WindowWorld world;
        auto app = makeApp(world);
        MainWindow *window = app->openMainWindow();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *field = new QLineEdit(u"abc"_qs, window);
        field->show();
        field->setFocus();
        // With the cursor before the first letter, Delete removes the character after it, so "abc"
        // becomes "bc".
        field->setCursorPosition(0);
        item(menu(window, u"&Edit"_qs), u"&Delete"_qs)->trigger();
        QCOMPARE(field->text(), u"bc"_qs);
    }

    void startingAgainKeepsTheCountButNotTheList()
    {
        WindowWorld world;
        {
            // The inner scope destroys the first app before the second is built on the same world.
            auto app = makeApp(world);
            app->openMainWindow();
            app->session().add(QStringLiteral("9780306406157"));
            QCOMPARE(app->session().achievements()->count(), 1);
        }
        auto again = makeApp(world);
        // The achievement count is read back from the world's data folder, while the book list
        // starts empty.
        QCOMPARE(again->session().achievements()->count(), 1);
        QVERIFY(again->session().books().isEmpty());
    }
};

// Creates the QApplication and runs every private slot as a test; the moc include below supplies
// the meta-object of this file's Q_OBJECT class.
QTEST_MAIN(TestVarneloApp)
#include "tst_varneloapp.moc"
