/*
 * Tests how ClearableTextField's clear action and Return key behave in a real, active dialog. Each
 * slot builds its own Window, so the focus can move between the field and a second button. The
 * first two tests expect the clear action to track both focus and text. The third expects the
 * field to consume Return itself.
 */
#include "ui/ClearableTextField.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// A window with the field and a second control to move the focus to.
struct Window
{
    // The layout reparents both heap widgets to the dialog, so the dialog deletes them. Declaring
    // the dialog first makes it outlive the two raw pointers' uses during construction.
    QDialog dialog;
    // The one string is expected to serve as both the placeholder and the accessible name, as the
    // first test checks.
    ClearableTextField *field = new ClearableTextField(QStringLiteral("Or type an ISBN"));
    QPushButton *other = new QPushButton(QStringLiteral("Other"));

    Window()
    {
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(other);
        dialog.show();
        dialog.activateWindow();
        // On failure, QVERIFY only returns from the constructor. The test is already marked
        // failed, but the slot goes on running.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }
};

class TestClearableTextField : public QObject
{
    Q_OBJECT

private slots:
    void clearShowsOnlyWhileFocusedWithText()
    {
        Window window;
        auto *clear = window.field->clearAction();
        window.other->setFocus();
        window.field->setText(QStringLiteral("978"));
        QVERIFY(!clear->isVisible()); // text, no focus

        window.field->setFocus();
        QVERIFY(clear->isVisible());

        // An empty text set by code must hide the action just as user edits do, even while the
        // field keeps the focus.
        window.field->setText(QString()); // the owner empties it
        QVERIFY(!clear->isVisible());

        QTest::keyClicks(window.field, QStringLiteral("9"));
        QVERIFY(clear->isVisible());

        window.other->setFocus();
        QVERIFY(!clear->isVisible());
        // Focus and text changes are expected to leave the name and the placeholder untouched.
        QCOMPARE(window.field->accessibleName(), QStringLiteral("Or type an ISBN"));
        QCOMPARE(window.field->placeholderText(), QStringLiteral("Or type an ISBN"));
    }

    void clearingEmptiesAndKeepsFocus()
    {
        Window window;
        window.field->setFocus();
        QTest::keyClicks(window.field, QStringLiteral("978-3"));
        // Triggering the action directly stands in for a click on its button.
        window.field->clearAction()->trigger();
        QCOMPARE(window.field->text(), QString());
        QVERIFY(window.field->hasFocus());
        QVERIFY(!window.field->clearAction()->isVisible());
    }

    // Return and keypad Enter each emit submitted once, and neither reaches anything else. The
    // default button stays unpressed, the dialog-wide shortcut never runs, and the dialog stays
    // open.
    void returnSubmitsOnceAndNothingElse()
    {
        Window window;
        window.other->setDefault(true);
        QSignalSpy defaultPressed(window.other, &QPushButton::clicked);
        int shortcutRuns = 0;
        // Qt offers a key to matching shortcuts before the focused widget's key press. A count of
        // zero therefore means the field claims Return as an override.
        QShortcut shortcut(Qt::Key_Return, &window.dialog);
        connect(&shortcut, &QShortcut::activated, [&] { ++shortcutRuns; });
        QSignalSpy submitted(window.field, &ClearableTextField::submitted);

        window.field->setFocus();
        QTest::keyClicks(window.field, QStringLiteral("x"));
        QTest::keyClick(window.field, Qt::Key_Return);
        QTest::keyClick(window.field, Qt::Key_Enter, Qt::KeypadModifier);

        QCOMPARE(submitted.count(), 2);
        QCOMPARE(defaultPressed.count(), 0);
        QCOMPARE(shortcutRuns, 0);
        QVERIFY(window.dialog.isVisible());
    }
};

QTEST_MAIN(TestClearableTextField)
#include "tst_clearabletextfield.moc"
