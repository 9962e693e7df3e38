#include "ContactFixture.h"
#include "ui/ClearableTextField.h"
#include "ui/ContactEmailForm.h"
#include "ui/FirstUseSheet.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

// What the window manager's close button sends.
void closeFromWindowManager(QWidget *window)
{
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(window, &event);
}

struct MainWindow
{
    QMainWindow window;
    QWidget *content = new QWidget;
    FirstUseSheet *sheet;

    explicit MainWindow(ContactEmail &contact)
    {
        window.setCentralWidget(content);
        // As the main window's content does while it is built, before it has a window.
        sheet = FirstUseSheet::attach(content, contact);
        window.show();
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
        QTRY_VERIFY(main.sheet->isVisible());
        QCOMPARE(main.sheet->windowModality(), Qt::WindowModal);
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
        QCoreApplication::processEvents();
        QVERIFY(main.sheet->isVisible());
    }

    void closingFromTheApplicationGoesThrough()
    {
        // Quitting closes every window; the sheet must not refuse.
        ContactFixture fixture;
        MainWindow main(*fixture.contact);
        QTRY_VERIFY(main.sheet->isVisible());
        QVERIFY(main.sheet->close());
        QVERIFY(main.window.close());
    }

    void closesWhenAValidAddressIsStored()
    {
        ContactFixture fixture;
        MainWindow main(*fixture.contact);
        QTRY_VERIFY(main.sheet->isVisible());
        main.sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.sheet));
        main.sheet->form()->field()->setFocus();
        QTest::keyClicks(main.sheet->form()->field(), QStringLiteral("reader@example"));
        QTest::keyClick(main.sheet->form()->field(), Qt::Key_Return);
        QVERIFY(main.sheet->isVisible());
        QTest::keyClicks(main.sheet->form()->field(), QStringLiteral(".org"));
        QTest::keyClick(main.sheet->form()->field(), Qt::Key_Return);
        QVERIFY(!main.sheet->isVisible());
        QCOMPARE(fixture.stored().toString(), QStringLiteral("reader@example.org"));
    }

    void notPresentedWithAValidAddress()
    {
        ContactFixture fixture(QStringLiteral("reader@example.org"));
        MainWindow main(*fixture.contact);
        QTest::qWait(20);
        QVERIFY(!main.sheet->isVisible());
    }

    void returnsAfreshWhenTheWindowIsShownAgain()
    {
        // A stored text that is no valid address asks again, starting afresh.
        ContactFixture fixture(QStringLiteral("no address"));
        MainWindow main(*fixture.contact);
        QTRY_VERIFY(main.sheet->isVisible());
        QCOMPARE(main.sheet->form()->field()->text(), QStringLiteral("no address"));
        main.sheet->form()->submit();
        QVERIFY(main.sheet->form()->errorShown());

        main.window.hide();
        QVERIFY(!main.sheet->isVisible());
        main.window.show();
        QTRY_VERIFY(main.sheet->isVisible());
        QVERIFY(!main.sheet->form()->errorShown());
    }
};

QTEST_MAIN(TestFirstUseSheet)
#include "tst_firstusesheet.moc"
