#include "AccessibleTree.h"
#include "ContactFixture.h"
#include "ui/ClearableTextField.h"
#include "ui/ContactEmailForm.h"
#include "ui/PayPalTipSection.h"
#include "ui/SettingsView.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using Mode = ContactEmailForm::Mode;

namespace {

QStringList labelTexts(const QWidget &form)
{
    QStringList texts;
    for (const QLabel *label : form.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

bool errorVisible(const ContactEmailForm &form)
{
    return form.errorLine()->isVisibleTo(&form);
}

// A shown form with the keyboard focus in its field.
std::unique_ptr<ContactEmailForm> shownForm(ContactEmail &contact, Mode mode, int *done = nullptr)
{
    auto form = std::make_unique<ContactEmailForm>(contact, mode, [done] {
        if (done)
            ++*done;
    });
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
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
        QTest::keyClick(form->field(), Qt::Key_Return); // empty
        QVERIFY(errorVisible(*form));
        QTest::keyClicks(form->field(), QStringLiteral("reader@example"));
        QVERIFY(errorVisible(*form));
        QVERIFY(!form->submitButton()->isEnabled());
        QTest::keyClick(form->field(), Qt::Key_Return); // still invalid
        QCOMPARE(done, 0);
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
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QCOMPARE(done, 1);
        QCOMPARE(fixture.stored().toString(), QStringLiteral("a@b.c"));
    }

    // In the settings window Submit is the default action: Return on any
    // control presses it while it is enabled; Return in the field submits
    // once, without pressing it as well.
    void settingsReturnPressesSubmit()
    {
        ContactFixture fixture(QStringLiteral("reader@example.org"));
        SettingsView settings(*fixture.contact, {});
        settings.show();
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));
        ContactEmailForm *form = settings.form();
        QSignalSpy pressed(form->submitButton(), &QPushButton::clicked);

        form->field()->setText(QStringLiteral("a@b.c"));
        form->cancelButton()->setFocus();
        QTest::keyClick(form->cancelButton(), Qt::Key_Return);
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(fixture.stored().toString(), QStringLiteral("a@b.c"));

        form->field()->setText(QStringLiteral("d@e.f"));
        QWidget *tipButton = settings.tipSection()->findChild<QPushButton *>();
        tipButton->setFocus();
        QTest::keyClick(tipButton, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pressed.size(), 2);
        QCOMPARE(fixture.stored().toString(), QStringLiteral("d@e.f"));

        form->field()->setText(QStringLiteral("g@h.i"));
        form->field()->setFocus();
        QTest::keyClick(form->field(), Qt::Key_Return);
        QCOMPARE(pressed.size(), 2);
        QCOMPARE(fixture.stored().toString(), QStringLiteral("g@h.i"));

        // Disabled, it is not pressed; the field still shows the error.
        form->field()->setText(QStringLiteral("nonsense"));
        form->cancelButton()->setFocus();
        QTest::keyClick(form->cancelButton(), Qt::Key_Return);
        QCOMPARE(pressed.size(), 2);
        QTest::keyClick(form->field(), Qt::Key_Return);
        QVERIFY(form->errorShown());
        QCOMPARE(fixture.stored().toString(), QStringLiteral("g@h.i"));
    }

    void cancelRestoresAndSavesNothing()
    {
        ContactFixture fixture(QStringLiteral("reader@example.org"));
        int done = 0;
        auto form = shownForm(*fixture.contact, Mode::edit, &done);
        QVERIFY(form);
        form->field()->setText(QStringLiteral("other@example.org"));
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        QCOMPARE(done, 1);
        QCOMPARE(form->field()->text(), QStringLiteral("reader@example.org"));
        QCOMPARE(fixture.stored().toString(), QStringLiteral("reader@example.org"));
    }

    void storedTextIsShownAsStored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("submitEnabled");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no @") << QStringLiteral("reader.example.org") << false << QString();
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
        QVERIFY(!errorVisible(*form));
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
        form->show();
        QCOMPARE(form->field()->text(), QStringLiteral("reader@example.org"));
        QVERIFY(!errorVisible(*form));
    }
};

QTEST_MAIN(TestContactEmailForm)
#include "tst_contactemailform.moc"
