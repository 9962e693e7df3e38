/*
 * Tests ContactEmailForm on its own and inside SettingsView. It covers layout in first-use and
 * edit modes, validation and its error line, saving the trimmed address to the fixture's store,
 * cancelling, and which control answers Return. shownForm builds a form whose completion callback
 * counts into an optional int, waits until it is active and puts the focus in its field. The
 * settings test also watches the tip section, the clipboard and a RecordingBrowser, so that each
 * key press is shown to do exactly one thing.
 */
#include "AccessibleTree.h"
#include "ContactFixture.h"
#include "FocusKeys.h"
#include "RecordingBrowser.h"
#include "ui/ClearableTextField.h"
#include "ui/ContactEmailForm.h"
#include "ui/PayPalTipSection.h"
#include "ui/SettingsView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using Mode = ContactEmailForm::Mode;

// What a key press in the settings window did.
enum class Outcome { submitted, error, cancelled, copied, opened, nothing };
// Registered so that Outcome can be a column in QTest data.
Q_DECLARE_METATYPE(Outcome)

namespace {

// findChildren searches recursively by default, so this gathers the non-empty texts of labels at
// any depth below the form.
QStringList labelTexts(const QWidget &form)
{
    QStringList texts;
    for (const QLabel *label : form.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

// Returns the first label whose text matches exactly, or nullptr. In the settings test a nullptr
// makes the QVERIFY on the control map fail.
QLabel *labelShowing(const QWidget &view, const QString &text)
{
    for (QLabel *label : view.findChildren<QLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// isVisibleTo judges only the hidden state from the error line up to the form, whatever the state
// of the window itself.
bool errorVisible(const ContactEmailForm &form)
{
    return form.errorLine()->isVisibleTo(&form);
}

// A shown form with the keyboard focus in its field.
std::unique_ptr<ContactEmailForm> shownForm(ContactEmail &contact, Mode mode, int *done = nullptr)
{
    // The lambda copies the pointer, and a null pointer means the test does not count completions.
    auto form = std::make_unique<ContactEmailForm>(contact, mode, [done] {
        if (done)
            ++*done;
    });
    form->show();
    form->activateWindow();
    // Returns nullptr if the window never becomes active. Every caller QVERIFYs the result before
    // using it.
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    // The focus is set after activation, so that key clicks land in the field.
    form->field()->setFocus();
    return form;
}

} // namespace

class TestContactEmailForm : public QObject
{
    Q_OBJECT

private slots:
    void firstUseLayout()
    {
        ContactFixture fixture;
        auto form = shownForm(*fixture.contact, Mode::firstUse);
        QVERIFY(form);
        const QStringList texts = labelTexts(*form);
        QVERIFY(texts.contains(QStringLiteral("Welcome to Varnelo")));
        QVERIFY(texts.contains(QStringLiteral("Before you start")));
        QVERIFY(!texts.contains(QStringLiteral("Your email address")));
        QCOMPARE(form->field()->text(), QString());
        QCOMPARE(form->field()->placeholderText(), QStringLiteral("Email address"));
        QVERIFY(!form->submitButton()->isEnabled());
        QVERIFY(!errorVisible(*form));
        // First use offers no way out: there is no cancel button at all.
        QCOMPARE(form->cancelButton(), nullptr);
        QVERIFY(form->width() <= 460);
        // The icon is a picture only: not on the accessibility tree.
        const QList<QLabel *> icons = pictures(form.get(), 96);
        QCOMPARE(icons.size(), 1);
        QVERIFY(!accessibleTree(form.get()).contains(icons.first()));
        QVERIFY(accessibleTree(form.get()).contains(form->field()));
    }

    void editLayout()
    {
        ContactFixture fixture(QStringLiteral("reader@example.org"));
        auto form = shownForm(*fixture.contact, Mode::edit);
        QVERIFY(form);
        const QStringList texts = labelTexts(*form);
        QVERIFY(texts.contains(QStringLiteral("Your email address")));
        QVERIFY(!texts.contains(QStringLiteral("Welcome to Varnelo")));
        QCOMPARE(form->field()->text(), QStringLiteral("reader@example.org"));
        QVERIFY(form->submitButton()->isEnabled());
        QVERIFY(form->cancelButton());
        QCOMPARE(form->cancelButton()->text(), QStringLiteral("Cancel"));
    }

    void returnWithInvalidShowsErrorUntilValid()
    {
        ContactFixture fixture;
        int done = 0;
        auto form = shownForm(*fixture.contact, Mode::firstUse, &done);
        QVERIFY(form);
        // Return on an empty field shows the error at once, even though nothing was typed.
        QTest::keyClick(form->field(), Qt::Key_Return); // empty
        QVERIFY(errorVisible(*form));
        QTest::keyClicks(form->field(), QStringLiteral("reader@example"));
        // Once shown, the error is re-judged on each edit. It stays for text that is still invalid
        // and clears as soon as the text becomes valid.
        QVERIFY(errorVisible(*form));
        QVERIFY(!form->submitButton()->isEnabled());
        QTest::keyClick(form->field(), Qt::Key_Return); // still invalid
        QCOMPARE(done, 0);
        // An invalid stored value means nothing was saved.
        QVERIFY(!fixture.stored().isValid());
        QTest::keyClicks(form->field(), QStringLiteral(".org"));
        QVERIFY(!errorVisible(*form));
        QVERIFY(form->submitButton()->isEnabled());
    }

    void validWithBlanksSavesTrimmedAndKeepsTypedText()
    {
        ContactFixture fixture;
        int done = 0;
        auto form = shownForm(*fixture.contact, Mode::firstUse, &done);
        QVERIFY(form);
        const QString typed = QStringLiteral("  reader@example.org  ");
        // The text has blanks on both sides. The store gets the trimmed address, while the field
        // keeps exactly what was typed.
        QTest::keyClicks(form->field(), typed);
        QTest::keyClick(form->field(), Qt::Key_Return);
        QCOMPARE(done, 1);
        QCOMPARE(fixture.stored().toString(), QStringLiteral("reader@example.org"));
        QCOMPARE(fixture.contact->address(), QStringLiteral("reader@example.org"));
        QCOMPARE(form->field()->text(), typed);
    }

    void submitButtonSavesOnce()
    {
        ContactFixture fixture;
        int done = 0;
        auto form = shownForm(*fixture.contact, Mode::edit, &done);
        QVERIFY(form);
        QTest::keyClicks(form->field(), QStringLiteral("a@b.c"));
        // A click saves once and calls the completion callback once.
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QCOMPARE(done, 1);
        QCOMPARE(fixture.stored().toString(), QStringLiteral("a@b.c"));
    }

    // Return presses the focused button; Submit, the default, answers it in
    // the field and on the recipient's address (a text that leaves Return
    // alone). Keypad Enter is Return; Space presses a button as usual.
    void settingsReturnPressesTheFocusedControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Outcome>("outcome");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        // The leading blank makes the stored, trimmed value differ from the field's text, which
        // the checks below rely on.
        const QString valid = QStringLiteral(" new@example.org");
        const QString invalid = QStringLiteral("nonsense");
        const auto row = [&](const char *name, const char *control, Qt::Key key,
                             Qt::KeyboardModifiers modifiers, const QString &typed,
                             Outcome outcome) {
            QTest::newRow(name) << QString::fromLatin1(control) << key << modifiers << typed
                                << outcome;
        };
        row("field", "Email address", Qt::Key_Return, none, valid, Outcome::submitted);
        row("field, keypad", "Email address", Qt::Key_Enter, keypad, valid, Outcome::submitted);
        row("field, invalid", "Email address", Qt::Key_Return, none, invalid, Outcome::error);
        row("Submit", "Submit", Qt::Key_Return, none, valid, Outcome::submitted);
        row("Cancel", "Cancel", Qt::Key_Return, none, valid, Outcome::cancelled);
        row("Cancel, keypad", "Cancel", Qt::Key_Enter, keypad, valid, Outcome::cancelled);
        row("Cancel, Space", "Cancel", Qt::Key_Space, none, valid, Outcome::cancelled);
        // Cancel ignores validity and still cancels.
        row("Cancel, invalid", "Cancel", Qt::Key_Return, none, invalid, Outcome::cancelled);
        row("recipient", "recipient", Qt::Key_Return, none, valid, Outcome::submitted);
        // Return on the recipient label reaches the default Submit, which is expected to neither
        // save invalid text nor show the error.
        row("recipient, invalid", "recipient", Qt::Key_Return, none, invalid, Outcome::nothing);
        row("Copy address", "Copy address", Qt::Key_Return, none, valid, Outcome::copied);
        row("Open PayPal", "Open PayPal", Qt::Key_Return, none, valid, Outcome::opened);
        row("Open PayPal, keypad", "Open PayPal", Qt::Key_Enter, keypad, valid, Outcome::opened);
    }

    void settingsReturnPressesTheFocusedControl()
    {
        QFETCH(QString, control);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, typed);
        QFETCH(Outcome, outcome);
        const QString saved = QStringLiteral("reader@example.org");
        const QString recipient = QStringLiteral("tips@varnelo.example");
        const QUrl site(QStringLiteral("https://pay.example/"));
        // Presetting the clipboard tells an untouched clipboard apart from a copy.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        RecordingBrowser browser;
        ContactFixture fixture(saved);
        SettingsView settings(*fixture.contact, {recipient, site});
        settings.show();
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));
        ContactEmailForm *form = settings.form();
        PayPalTipSection *tip = settings.tipSection();
        const QMap<QString, QWidget *> controls {
            {QStringLiteral("Email address"), form->field()},
            {QStringLiteral("Submit"), form->submitButton()},
            {QStringLiteral("Cancel"), form->cancelButton()},
            {QStringLiteral("recipient"), labelShowing(*tip, recipient)},
            {QStringLiteral("Copy address"), tip->copyButton()},
            {QStringLiteral("Open PayPal"), tip->openButton()}};
        // Fails if the row names a control that was not found, such as a missing recipient label.
        QVERIFY(controls.value(control));
        QSignalSpy defaultPresses(form->submitButton(), &QPushButton::clicked);

        form->field()->setText(typed);
        form->field()->setFocus();
        // Fails if the keys cannot move the focus to the chosen control.
        QVERIFY(FocusKeys::reach(controls.value(control)));
        FocusKeys::press(key, modifiers);

        const bool submitted = outcome == Outcome::submitted;
        // On submit the store holds the typed text without its leading blank. Otherwise it still
        // holds the saved address.
        QCOMPARE(fixture.stored().toString(), submitted ? typed.trimmed() : saved);
        // Cancel puts the saved address back into the field. Every other outcome, the error
        // included, leaves the typed text as it was.
        QCOMPARE(form->field()->text(), outcome == Outcome::cancelled ? saved : typed);
        QCOMPARE(form->errorShown(), outcome == Outcome::error);
        // The field submits by itself: the default button is not pressed too.
        const bool byDefault = submitted && control != QStringLiteral("Email address");
        // From Submit or the recipient label, the default button's clicked signal is expected
        // exactly once.
        QCOMPARE(defaultPresses.size(), byDefault ? 1 : 0);
        // Opening the tip site also copies the recipient, so the opened outcome counts as copied.
        const bool copied = outcome == Outcome::copied || outcome == Outcome::opened;
        QCOMPARE(tip->copied(), copied);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied ? recipient : QStringLiteral("old"));
        // Only the open button is expected to record a URL, and only the site's.
        QCOMPARE(browser.opened, outcome == Outcome::opened ? QList<QUrl> {site} : QList<QUrl> {});
    }

    void cancelRestoresAndSavesNothing()
    {
        ContactFixture fixture(QStringLiteral("reader@example.org"));
        int done = 0;
        auto form = shownForm(*fixture.contact, Mode::edit, &done);
        QVERIFY(form);
        form->field()->setText(QStringLiteral("other@example.org"));
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        // Cancel still calls the completion callback once, while the store keeps the old address.
        QCOMPARE(done, 1);
        QCOMPARE(form->field()->text(), QStringLiteral("reader@example.org"));
        QCOMPARE(fixture.stored().toString(), QStringLiteral("reader@example.org"));
    }

    void storedTextIsShownAsStored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("submitEnabled");
        QTest::addColumn<QString>("saved");
        // Stored text without an @ is shown as it is, but Submit is disabled. An empty saved value
        // means the store is expected to stay unchanged.
        QTest::newRow("no @") << QStringLiteral("reader.example.org") << false << QString();
        // A valid stored value with a blank is shown with the blank. Submitting rewrites the store
        // trimmed.
        QTest::newRow("leading blank") << QStringLiteral(" reader@example.org") << true
                                       << QStringLiteral("reader@example.org");
    }

    void storedTextIsShownAsStored()
    {
        QFETCH(QString, stored);
        QFETCH(bool, submitEnabled);
        QFETCH(QString, saved);
        ContactFixture fixture(stored);
        auto form = shownForm(*fixture.contact, Mode::edit);
        QVERIFY(form);
        QCOMPARE(form->field()->text(), stored);
        QCOMPARE(form->submitButton()->isEnabled(), submitEnabled);
        // Before any submit, no error shows even for invalid stored text.
        QVERIFY(!errorVisible(*form));
        // Calling submit() directly bypasses a disabled button, so the invalid row still reaches
        // validation.
        form->submit();
        QCOMPARE(errorVisible(*form), saved.isEmpty());
        QCOMPARE(fixture.stored().toString(), saved.isEmpty() ? stored : saved);
    }

    void showingAgainStartsAfresh()
    {
        ContactFixture fixture(QStringLiteral("reader@example.org"));
        auto form = shownForm(*fixture.contact, Mode::edit);
        QVERIFY(form);
        form->field()->setText(QStringLiteral("typo"));
        form->submit();
        QVERIFY(errorVisible(*form));
        form->hide();
        // Showing the form again restores the stored address and hides the earlier error.
        form->show();
        QCOMPARE(form->field()->text(), QStringLiteral("reader@example.org"));
        QVERIFY(!errorVisible(*form));
    }
};

QTEST_MAIN(TestContactEmailForm)
#include "tst_contactemailform.moc"
