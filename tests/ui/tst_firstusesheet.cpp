/*
 * Tests the sheet that asks for the contact email address over the main window. It must appear
 * while no valid address is stored, ignore Escape and the window manager's close button, close
 * once a valid address is stored, and let Return, keypad Enter and Space act on whichever control
 * has focus. Each test builds a ContactFixture for the stored address and a MainWindow, which
 * attaches the sheet to the central widget before the window is shown and then waits for the
 * window to be exposed. closeFromWindowManager and linkOf let the tests send a system close and
 * find the button the sheet made for an offered action.
 */
#include "ContactFixture.h"
#include "FocusKeys.h"
#include "RecordingBrowser.h"
#include "ui/ClearableTextField.h"
#include "ui/ContactEmailForm.h"
#include "ui/FirstUseSheet.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>

namespace {

// What the window manager's close button sends.
void closeFromWindowManager(QWidget *window)
{
    QCloseEvent event;
    // Marking the event spontaneous makes it look like one from the system rather than from
    // QWidget::close; the tests expect the sheet to refuse the first and accept the second.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(window, &event);
}

// The sheet's link for action.
QToolButton *linkOf(const QWidget &sheet, const QAction *action)
{
    // Searches every descendant tool button. It returns the first whose default action is the
    // given one, or null when that action was not offered.
    for (QToolButton *link : sheet.findChildren<QToolButton *>())
        if (link->defaultAction() == action)
            return link;
    return nullptr;
}

struct MainWindow
{
    QMainWindow window;
    // setCentralWidget hands this widget to the window, so the window deletes it.
    QWidget *content = new QWidget;
    // Set by FirstUseSheet::attach in the constructor.
    FirstUseSheet *sheet;

    explicit MainWindow(ContactEmail &contact, const QList<QAction *> &offered = {})
    {
        window.setCentralWidget(content);
        // As the main window's content does while it is built, before it has a window.
        sheet = FirstUseSheet::attach(content, contact);
        // With nothing offered, offer is not called, so the sheet has no links.
        if (!offered.isEmpty())
            sheet->offer(offered);
        window.show();
        // The sheet appears in response to the window appearing, so the window must be exposed
        // before any test looks at the sheet.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

class TestFirstUseSheet : public QObject
{
    Q_OBJECT

private slots:
    void presentedOverTheWindowWhileNeeded()
    {
        ContactFixture fixture;
        MainWindow main(*fixture.contact);
        // Polls, because the sheet may show only after the window has been exposed.
        QTRY_VERIFY(main.sheet->isVisible());
        QCOMPARE(main.sheet->windowModality(), Qt::WindowModal);
        // The sheet's own top-level window has the main window as its parent's window, so it sits
        // over the main window rather than inside its content.
        QCOMPARE(main.sheet->window()->parentWidget()->window(), &main.window);
        QCOMPARE(main.sheet->form()->mode(), ContactEmailForm::Mode::firstUse);
    }

    void notDismissedByEscapeOrTheWindowManager()
    {
        ContactFixture fixture;
        MainWindow main(*fixture.contact);
        QTRY_VERIFY(main.sheet->isVisible());
        QTest::keyClick(main.sheet->form()->field(), Qt::Key_Escape);
        QTest::keyClick(main.sheet, Qt::Key_Escape);
        closeFromWindowManager(main.sheet);
        // Lets any queued hide or close take effect before the sheet's visibility is checked.
        QCoreApplication::processEvents();
        QVERIFY(main.sheet->isVisible());
    }

    void closingFromTheApplicationGoesThrough()
    {
        // Quitting closes every window; the sheet must not refuse.
        ContactFixture fixture;
        MainWindow main(*fixture.contact);
        QTRY_VERIFY(main.sheet->isVisible());
        // A plain close() is not spontaneous, so the sheet accepts it, and then the main window
        // can close as well.
        QVERIFY(main.sheet->close());
        QVERIFY(main.window.close());
    }

    void closesWhenAValidAddressIsStored()
    {
        ContactFixture fixture;
        MainWindow main(*fixture.contact);
        QTRY_VERIFY(main.sheet->isVisible());
        main.sheet->activateWindow();
        // The sheet must be the active window, or the key clicks below would not reach the field.
        QVERIFY(QTest::qWaitForWindowActive(main.sheet));
        main.sheet->form()->field()->setFocus();
        QTest::keyClicks(main.sheet->form()->field(), QStringLiteral("reader@example"));
        QTest::keyClick(main.sheet->form()->field(), Qt::Key_Return);
        // This first text is not accepted, so the sheet stays open and nothing is stored.
        QVERIFY(main.sheet->isVisible());
        QTest::keyClicks(main.sheet->form()->field(), QStringLiteral(".org"));
        QTest::keyClick(main.sheet->form()->field(), Qt::Key_Return);
        QVERIFY(!main.sheet->isVisible());
        // The whole typed text is what gets stored.
        QCOMPARE(fixture.stored().toString(), QStringLiteral("reader@example.org"));
    }

    // Return presses the focused link or button; in the field it submits
    // once, the invalid text included. Keypad Enter is Return; Space presses
    // a link as usual.
    void returnPressesTheFocusedControl_data()
    {
        // control names a widget in the map built in the test; stored and opened say whether the
        // address ends up stored and whether the policy URL was opened.
        QTest::addColumn<QString>("control");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("opened");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        const QString valid = QStringLiteral("reader@example.org");
        const QString invalid = QStringLiteral("reader@");
        const auto row = [&](const char *name, const char *control, Qt::Key key,
                             Qt::KeyboardModifiers modifiers, const QString &typed, bool stored,
                             bool opened) {
            QTest::newRow(name) << QString::fromLatin1(control) << key << modifiers << typed
                                << stored << opened;
        };
        row("field", "Email address", Qt::Key_Return, none, valid, true, false);
        row("field, keypad", "Email address", Qt::Key_Enter, keypad, valid, true, false);
        // Return in the field submits invalid text too: nothing is stored, and the error shows.
        row("field, invalid", "Email address", Qt::Key_Return, none, invalid, false, false);
        row("Submit", "Submit", Qt::Key_Return, none, valid, true, false);
        row("link", "Privacy Policy", Qt::Key_Return, none, valid, false, true);
        row("link, keypad", "Privacy Policy", Qt::Key_Enter, keypad, valid, false, true);
        row("link, Space", "Privacy Policy", Qt::Key_Space, none, valid, false, true);
        // The link opens the policy whatever the field holds, and it shows no error.
        row("link, invalid", "Privacy Policy", Qt::Key_Return, none, invalid, false, true);
    }

    void returnPressesTheFocusedControl()
    {
        QFETCH(QString, control);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        QFETCH(bool, opened);
        const QUrl policy(QStringLiteral("https://varnelo.example/privacy"));
        // Its opened list is compared with the policy URL after the key press.
        RecordingBrowser browser;
        ContactFixture fixture;
        QAction privacy(QStringLiteral("Privacy Policy"));
        // Triggering the offered action is the only route to opening the policy URL.
        connect(&privacy, &QAction::triggered, [&] { QDesktopServices::openUrl(policy); });
        MainWindow main(*fixture.contact, {&privacy});
        QTRY_VERIFY(main.sheet->isVisible());
        main.sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.sheet));
        ContactEmailForm *form = main.sheet->form();
        // Maps each control name from the data to its widget. linkOf gives null when the link is
        // missing, and the QVERIFY below catches that.
        const QMap<QString, QWidget *> controls {
            {QStringLiteral("Email address"), form->field()},
            {QStringLiteral("Submit"), form->submitButton()},
            {QStringLiteral("Privacy Policy"), linkOf(*main.sheet, &privacy)}};
        QWidget *target = controls.value(control);
        QVERIFY(target);
        // Counts clicks on Submit. Only a press on Submit itself should click it; Return in the
        // field submits without clicking the default button.
        QSignalSpy defaultPresses(form->submitButton(), &QPushButton::clicked);

        form->field()->setText(typed);
        form->field()->setFocus();
        // FocusKeys::reach must bring focus to the target, starting from the field.
        QVERIFY(FocusKeys::reach(target));
        FocusKeys::press(key, modifiers);

        QCOMPARE(fixture.stored().toString(), stored ? typed : QString());
        // The sheet closes exactly when an address was stored.
        QCOMPARE(main.sheet->isVisible(), !stored);
        QCOMPARE(browser.opened, opened ? QList<QUrl> {policy} : QList<QUrl> {});
        // Only a press in the field tries to submit an invalid address.
        QCOMPARE(form->errorShown(), !stored && target == form->field());
        // Return in the field counts zero here even though it submits.
        QCOMPARE(defaultPresses.size(), target == form->submitButton() ? 1 : 0);
    }

    void notPresentedWithAValidAddress()
    {
        ContactFixture fixture(QStringLiteral("reader@example.org"));
        MainWindow main(*fixture.contact);
        // There is no condition to poll for when the sheet must never appear, so a short wait
        // gives a late show a chance to happen.
        QTest::qWait(20);
        QVERIFY(!main.sheet->isVisible());
    }

    void returnsAfreshWhenTheWindowIsShownAgain()
    {
        // A stored text that is no valid address asks again, starting afresh.
        ContactFixture fixture(QStringLiteral("no address"));
        MainWindow main(*fixture.contact);
        QTRY_VERIFY(main.sheet->isVisible());
        // The stored text, though invalid, is put into the field.
        QCOMPARE(main.sheet->form()->field()->text(), QStringLiteral("no address"));
        main.sheet->form()->submit();
        QVERIFY(main.sheet->form()->errorShown());

        main.window.hide();
        // Hiding the main window hides the sheet with it.
        QVERIFY(!main.sheet->isVisible());
        main.window.show();
        QTRY_VERIFY(main.sheet->isVisible());
        // The error from the earlier submit is gone when the sheet comes back.
        QVERIFY(!main.sheet->form()->errorShown());
    }
};

QTEST_MAIN(TestFirstUseSheet)
#include "tst_firstusesheet.moc"
