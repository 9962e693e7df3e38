/*
 * Feeds malformed, oversized and costly answers to all five catalogue readers and checks that each
 * ends with an unreadable answer rather than a book or noBook. One list of readers, each bound to
 * the same ISBN, drives every loop; slices of it pick the readers a body is meant for. Further
 * tests pin the Open Library limits on depth and size, tell well-formed answers without the book
 * from broken ones, and run texts built to make the readers' patterns backtrack.
 */
#include "CatalogueTestSupport.h"
#include "lookup/BNE.h"
#include "lookup/BnF.h"
#include "lookup/DNB.h"
#include "lookup/NDL.h"
#include "lookup/OpenLibrary.h"

#include <functional>

namespace {

const QString isbn = QStringLiteral("9783161484100");

using Reader = std::function<CatalogueAnswer(const QByteArray &)>;

// Open Library comes first and NDL second; the tests below drop entries with mid(1) and mid(2), so
// this order matters.
const QList<std::pair<const char *, Reader>> &readers()
{
    static const QList<std::pair<const char *, Reader>> all {
        {"Open Library", [](const QByteArray &b) { return OpenLibrary::parse(b, isbn); }},
        {"NDL", [](const QByteArray &b) { return NDL::parse(b, isbn); }},
        {"DNB", [](const QByteArray &b) { return DNB::parse(b, isbn); }},
        {"BnF", [](const QByteArray &b) { return BnF::parse(b, isbn); }},
        {"BNE", [](const QByteArray &b) { return BNE::parse(b, isbn); }},
    };
    return all;
}

QByteArray repeated(const QByteArray &piece, qsizetype times)
{
    return piece.repeated(times);
}

QByteArray billionLaughs()
{
    // Each of nine levels holds ten references to the level below, so l9 would expand to 10^9
    // copies of ha, two billion characters.
    QByteArray dtd = "<!DOCTYPE r [<!ENTITY l0 \"ha\">";
    for (int level = 1; level <= 9; ++level) {
        dtd += "<!ENTITY l" + QByteArray::number(level) + " \""
            + repeated("&l" + QByteArray::number(level - 1) + ";", 10) + "\">";
    }
    return dtd + "]><r>&l9;</r>";
}

// Thousands of references to one entity just under the expansion limit.
QByteArray entityAmplification()
{
    // Expanded in full this is 2,000,000 × 4000 = 8,000,000,000 characters.
    return "<!DOCTYPE r [<!ENTITY e \"" + repeated("x", 4000) + "\">]><r>"
        + repeated("&e;", 2000000) + "</r>";
}

} // namespace

class TestHostileAnswers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The record has both a MARC21 245 and a UNIMARC 200 title, so every MARC reader would
        // find a book in it; any failure comes from the way the body is broken.
        const QByteArray record =
            marcRecord({"020 $a9783161484100", "245 $aT", "200 $aT"}).toUtf8();
        const QByteArray sru = sruAnswer({QString::fromUtf8(record)});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("maintenance page")
            << QByteArray("<html><body><p>Down for maintenance<br></body></html>");
        // Cut just before the closing records element, which leaves tags unclosed.
        QTest::newRow("truncated") << sru.left(sru.indexOf("</srw:records>"));
        QTest::newRow("invalid UTF-8") << QByteArray(sru).replace(
            "<marc:subfield code=\"a\">T", "<marc:subfield code=\"a\">\xff\xfe");
        QTest::newRow("billion laughs") << billionLaughs();
        QTest::newRow("entity amplification") << entityAmplification();
        QTest::newRow("external entity")
            << QByteArray("<!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><rss><item>"
                          "<dc:identifier xsi:type=\"dcndl:ISBN\">9783161484100</dc:identifier>"
                          "<dc:title>&x;</dc:title></item></rss>");
        QTest::newRow("deep nesting") << repeated("<a>", 200000) + repeated("</a>", 200000);
        // 50 << 20 is 52,428,800 blank bytes, placed before the records so that the book itself
        // stays intact.
        QTest::newRow("50 MB") << sru.left(sru.indexOf("<srw:records>")) + repeated(" ", 50 << 20)
                + sru.mid(sru.indexOf("<srw:records>"));
        QTest::newRow("too many fields")
            << sruAnswer({marcRecord(QStringList(150000, u"650 $aTopic"_qs))});
        QTest::newRow("deep JSON") << "{\"ISBN:9783161484100\": {\"title\": \"T\", \"x\": "
                + repeated("[", 100000) + repeated("]", 100000) + "}}";
    }
    void unreadable()
    {
        QFETCH(QByteArray, body);
        for (const auto &[name, parse] : readers()) {
            const CatalogueAnswer answer = parse(body);
            // Every reader must report unreadable, not noBook, for every body, whether or not the
            // body is the kind it reads.
            QVERIFY2(answer.kind == CatalogueAnswer::Kind::unreadable, name);
            QVERIFY(!answer.book);
        }
    }

    // Open Library answers nested up to the depth limit, wide, or large but
    // within the transfer limit are read in full, in time linear in their size.
    void openLibraryAnswersAtTheLimits_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("readable");
        // nested(n) puts n - 2 opening and n - 2 closing brackets in x, so nested(128) is 128
        // levels deep and nested(129) one more.
        const auto nested = [](int levels) {
            // The answer and its entry are two levels; "x" holds the rest.
            return "{\"ISBN:9783161484100\": {\"title\": \"T\", \"x\": " + repeated("[", levels - 2)
                + repeated("]", levels - 2) + "}}";
        };
        QTest::newRow("deepest kept") << nested(128) << true;
        QTest::newRow("one level deeper") << nested(129) << false;
        // The escaped quote, the brackets and the escaped backslash before a closing quote all sit
        // inside strings, so a depth count must skip string contents and escapes to stay within
        // the limit.
        QTest::newRow("brackets inside texts") << "{\"ISBN:9783161484100\": {\"title\": \"T\\\""
                + repeated("[{", 1000) + "\", \"x\": [\"\\\\\", [\"]]\"]]}}"
                                               << true;
        QTest::newRow("200,000 objects in one array")
            << "{\"ISBN:9783161484100\": {\"title\": \"T\", \"x\": [" + repeated("{},", 200000)
                + "{}]}}"
            << true;
        // Larger than the old reader limit of 8 MB, within the 16 MB transfer limit.
        QTest::newRow("9 MB") << "{\"ISBN:9783161484100\": {\"title\": \"T\"}"
                + repeated(" ", 9 << 20)
                + "}" << true;
    }
    void openLibraryAnswersAtTheLimits()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, readable);
        const CatalogueAnswer answer = OpenLibrary::parse(body, isbn);
        QCOMPARE(answer.kind,
                 readable ? CatalogueAnswer::Kind::book : CatalogueAnswer::Kind::unreadable);
    }

    void wellFormedAnswersWithoutTheBook()
    {
        for (const QByteArray &body : {QByteArray("<html><body><p>Down</p></body></html>"),
                                       sruAnswer({}), QByteArray("<?xml version=\"1.0\"?><r/>")}) {
            // mid(1) leaves out Open Library, whose JSON reader these XML bodies are not for. To
            // the other readers a well-formed document without a matching record is noBook, while
            // the unclosed maintenance page above is unreadable.
            for (const auto &[name, parse] : readers().mid(1))
                QVERIFY2(parse(body).kind == CatalogueAnswer::Kind::noBook, name);
        }
    }

    void pathologicalTextsEndInTime()
    {
        // Long runs that make the trailing-punctuation, page and life-date
        // patterns backtrack: the readers still answer.
        const QString spaces(200000, u' ');
        const QString digits(200000, u'7');
        const QByteArray marc = sruAnswer({marcRecord(
            {"020 $a9783161484100",
             "245 $aTitle" + spaces + "/ /" + spaces + "$b" + spaces + ";" + spaces + "x",
             "200 $aTitle" + spaces + "/ /x", "300 $a" + digits + " Bände",
             "215 $a" + digits + "x"})});
        // mid(2) leaves the three MARC readers; NDL gets its own RSS body below.
        for (const auto &[name, parse] : readers().mid(2)) {
            const CatalogueAnswer answer = parse(marc);
            QVERIFY2(answer.book, name);
            QVERIFY(answer.book->title.startsWith(u"Title"));
        }
        const QByteArray ndl = "<rss><item><dc:identifier xsi:type=\"dcndl:ISBN\">9783161484100"
                               "</dc:identifier><dc:title>T</dc:title><dc:creator>Name,"
            + spaces.toUtf8() + "x" + spaces.toUtf8() + "12-</dc:creator><dc:extent>"
            + digits.toUtf8() + "x</dc:extent></item></rss>";
        QVERIFY(NDL::parse(ndl, isbn).book);
    }
};

QTEST_GUILESS_MAIN(TestHostileAnswers)
#include "tst_hostile.moc"
