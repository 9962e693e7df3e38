/*
 * Tests ContactEmail: the rule that decides whether a text is a usable address, how save trims,
 * checks, stores and signals it, and how a stored value is read back. Every test works on its own
 * INI file in a fresh temporary folder. Each ContactEmail and each check reads that file through a
 * new QSettings, so what one object wrote is what a later one, or a later run, finds.
 */
#include "lookup/ContactEmail.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class ContactEmailTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void validity_data();
    void validity();
    void saveTrimsAndStores();
    void saveRefusesInvalidText();
    void savingTheSameAddressNotifiesNobody();
    void storedAddressIsTestedAsStored_data();
    void storedAddressIsTestedAsStored();
    void nothingStored();

private:
    // Returns a new QSettings on the same file for each call, so each reader sees what earlier,
    // already destroyed instances wrote.
    std::unique_ptr<QSettings> settings() const
    {
        return std::make_unique<QSettings>(m_file, QSettings::IniFormat);
    }
    // Writes the key directly, past save's trimming and checks, to plant text that save would
    // refuse or to change the file behind a ContactEmail's back.
    void storeRaw(const QString &text) const
    {
        settings()->setValue("openLibraryContactEmail", text);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

// Runs before each test, so every test starts with no stored address.
void ContactEmailTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath(QStringLiteral("settings.ini"));
}

void ContactEmailTest::validity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "reader@example.org" << true;
    QTest::newRow("shortest") << "a@b.c" << true;
    // Only the parts around the @ and the last dot are checked, so a doubled dot between them
    // passes.
    QTest::newRow("dots between @ and last dot") << "a@b..c" << true;
    QTest::newRow("non-ASCII letters") << u"jürgen@bücher.de"_qs << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no @") << "reader.example.org" << false;
    QTest::newRow("two @") << "a@b@c.d" << false;
    QTest::newRow("no dot after @") << "a.b@cd" << false;
    QTest::newRow("nothing between @ and dot") << "a@.c" << false;
    QTest::newRow("empty last label") << "a@b.c." << false;
    QTest::newRow("nothing before @") << "@b.c" << false;
    QTest::newRow("blank inside") << "a b@c.d" << false;
    QTest::newRow("comma") << "a,b@c.d" << false;
    QTest::newRow("semicolon") << "a@c;d.e" << false;
    QTest::newRow("parenthesis") << "a(b@c.d" << false;
    QTest::newRow("closing parenthesis") << "a@c.d)" << false;
    QTest::newRow("angle bracket") << "<a@c.d" << false;
    QTest::newRow("closing angle bracket") << "a@c.d>" << false;
    // Validation sees the text exactly as given; trimming belongs to save, so a blank at either
    // end fails here.
    QTest::newRow("leading blank") << " a@b.c" << false;
    // ICU's \s takes in every Unicode space separator.
    QTest::newRow("no-break space") << u"a\u00A0b@c.d"_qs << false;
    QTest::newRow("ideographic space") << u"a@c.d\u3000"_qs << false;
    QTest::newRow("em space") << u"a\u2003@c.d"_qs << false;
    // ICU's $ lets one final line terminator through; the address goes into
    // an HTTP header, so no control character or separator passes.
    QTest::newRow("trailing line feed") << "a@b.c\n" << false;
    QTest::newRow("trailing CR LF") << "a@b.c\r\n" << false;
    QTest::newRow("trailing line separator") << u"a@b.c\u2028"_qs << false;
    QTest::newRow("trailing next line") << u"a@b.c\u0085"_qs << false;
    QTest::newRow("vertical tab inside") << u"a\u000Bb@c.d"_qs << false;
    // The explicit length of 7 keeps the NUL inside the string instead of ending it there.
    QTest::newRow("NUL inside") << QString::fromUtf16(u"a\0b@c.d", 7) << false;
    QTest::newRow("delete inside") << u"a\u007Fb@c.d"_qs << false;
}

void ContactEmailTest::validity()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(ContactEmail::isValidAddress(text), valid);
}

void ContactEmailTest::saveTrimsAndStores()
{
    ContactEmail contact(settings());
    QSignalSpy changed(&contact, &ContactEmail::addressChanged);
    QVERIFY(contact.needsAddress());

    QVERIFY(contact.save(u" \treader@example.org\n\u2028 "_qs));
    QCOMPARE(contact.address(), QStringLiteral("reader@example.org"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!contact.needsAddress());
    QCOMPARE(ContactEmail::storedAddress(*settings()), QStringLiteral("reader@example.org"));
    // A later run starts with it.
    QCOMPARE(ContactEmail(settings()).address(), QStringLiteral("reader@example.org"));
}

void ContactEmailTest::saveRefusesInvalidText()
{
    ContactEmail contact(settings());
    QVERIFY(contact.save(QStringLiteral("reader@example.org")));
    QSignalSpy changed(&contact, &ContactEmail::addressChanged);

    // The blank-only text trims to empty and fails; each refused save must leave the address, the
    // file and the signal untouched.
    for (const QString &text : {QString(), QStringLiteral("  "), QStringLiteral("a@b@c.d"),
                                QStringLiteral("a b@c.d"), QStringLiteral("a@b.c.")})
        QVERIFY2(!contact.save(text), qPrintable(text));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(contact.address(), QStringLiteral("reader@example.org"));
    QCOMPARE(ContactEmail::storedAddress(*settings()), QStringLiteral("reader@example.org"));
}

void ContactEmailTest::savingTheSameAddressNotifiesNobody()
{
    ContactEmail contact(settings());
    QVERIFY(contact.save(QStringLiteral("reader@example.org")));
    storeRaw(QStringLiteral("other@example.org")); // changed behind our back
    QSignalSpy changed(&contact, &ContactEmail::addressChanged);

    // Save compares with the address held in memory, so no signal is sent, yet it still writes the
    // address and overwrites the planted value.
    QVERIFY(contact.save(QStringLiteral("reader@example.org")));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(ContactEmail::storedAddress(*settings()), QStringLiteral("reader@example.org"));
}

void ContactEmailTest::storedAddressIsTestedAsStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("given");
    QTest::newRow("valid") << "reader@example.org" << true;
    QTest::newRow("leading blank") << " reader@example.org" << false;
    QTest::newRow("header injection") << "a@b.c\r\nX-Other: 1" << false;
    QTest::newRow("trailing line feed") << "reader@example.org\n" << false;
}

void ContactEmailTest::storedAddressIsTestedAsStored()
{
    QFETCH(QString, stored);
    QFETCH(bool, given);
    storeRaw(stored);

    // storedAddress applies the validity rule to the text exactly as stored, without trimming, so
    // a leading blank or a trailing line feed gives no value.
    QCOMPARE(ContactEmail::storedAddress(*settings()).has_value(), given);
    ContactEmail contact(settings());
    QCOMPARE(contact.address(), stored); // taken as stored, untrimmed
    // The constructor loads even an invalid value, but needsAddress stays true until a valid one
    // is saved.
    QCOMPARE(contact.needsAddress(), !given);
}

void ContactEmailTest::nothingStored()
{
    ContactEmail contact(settings());
    QCOMPARE(contact.address(), QString());
    QVERIFY(contact.needsAddress());
    // With no key in the file, storedAddress gives nullopt rather than an empty string.
    QCOMPARE(ContactEmail::storedAddress(*settings()), std::nullopt);
}

QTEST_GUILESS_MAIN(ContactEmailTest)
#include "tst_contactemail.moc"
