/*
 * Tests the Open Library lookup. searchURL builds the books API request, and BookLookup::year
 * pulls a year from free text. OpenLibrary::parse turns a JSON answer into a CatalogueAnswer whose
 * kind is unreadable, noBook or book. The answer helper wraps the given members in a data object
 * keyed by "ISBN:" plus the ISBN, the key parse looks up with the ISBN it is given. Row tables
 * cover outcomes, field mapping and members of unexpected JSON types, and tests on saved answers
 * close the file.
 */
#include "CatalogueTestSupport.h"
#include "lookup/BookLookupYear.h"
#include "lookup/OpenLibrary.h"

namespace {

const QString isbn = QStringLiteral("9780306406157");

// A books answer for the ISBN above whose data object has these members.
QByteArray answer(const QByteArray &members)
{
    // The key holds the ISBN-13 literally, so parse must be given that same form to find the
    // entry; the "other key" row shows that a different ISBN is not found.
    return "{\"ISBN:9780306406157\": {" + members + "}}";
}

} // namespace

class TestOpenLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchURL()
    {
        QCOMPARE(
            OpenLibrary::searchURL(isbn).toEncoded(),
            "https://openlibrary.org/api/books?bibkeys=ISBN:9780306406157&format=json&jscmd=data");
        // A CatalogueServers override replaces the scheme, host and port, while the path and query
        // stay the same.
        CatalogueServers local;
        local.openLibrary = QUrl(u"http://127.0.0.1:8123"_qs);
        QCOMPARE(
            OpenLibrary::searchURL(isbn, local).toEncoded(),
            "http://127.0.0.1:8123/api/books?bibkeys=ISBN:9780306406157&format=json&jscmd=data");
    }

    void year_data()
    {
        // year returns the first four-digit number that stands alone and lies in the accepted
        // span. 1499 and 2100 fall outside it, so "1499 or 1500" gives 1500 and "1998-2001" gives
        // 1998. A word character glued on either side blocks a match, whether it is "c" or a CJK
        // letter. Full-width digits are not read, though digits of another script after a leading
        // "19" are.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected"); // 0: absent
        QTest::newRow("after comma") << u"London, 1998"_qs << qint64(1998);
        QTest::newRow("brackets") << u"[1998]"_qs << qint64(1998);
        QTest::newRow("range") << u"1998-2001"_qs << qint64(1998);
        QTest::newRow("month") << u"March 1965"_qs << qint64(1965);
        QTest::newRow("question mark") << u"1965?"_qs << qint64(1965);
        QTest::newRow("copyright c") << u"c1998"_qs << qint64(0);
        QTest::newRow("five digits") << u"19980"_qs << qint64(0);
        QTest::newRow("2100") << u"2100"_qs << qint64(0);
        QTest::newRow("1499 then 1500") << u"1499 or 1500"_qs << qint64(1500);
        QTest::newRow("no date") << u"n.d."_qs << qint64(0);
        QTest::newRow("CJK letter is a word character") << u"2015年"_qs << qint64(0);
        QTest::newRow("full-width year") << u"２０１５"_qs << qint64(0);
        QTest::newRow("other-script digits after 19") << u"19٩٨"_qs << qint64(1998);
    }
    void year()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(BookLookup::year(text).value_or(0), expected);
    }

    void outcomes_data()
    {
        // unreadable covers bodies that are not a JSON object: HTML, the script form, truncated
        // text, a top-level array, an empty body and invalid UTF-8. noBook covers a valid object
        // with no object under the ISBN key, or with a title that is missing, not a string, or
        // blank after trimming.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        const auto unreadable = int(CatalogueAnswer::Kind::unreadable);
        const auto none = int(CatalogueAnswer::Kind::noBook);
        QTest::newRow("not JSON") << QByteArray("<html>Service unavailable</html>") << unreadable;
        QTest::newRow("javascript form") << QByteArray("var _OLBookInfo = {};") << unreadable;
        QTest::newRow("cut off") << answer("\"title\": \"Quiet").chopped(3) << unreadable;
        QTest::newRow("top-level array") << QByteArray("[{}]") << unreadable;
        QTest::newRow("empty body") << QByteArray() << unreadable;
        QTest::newRow("invalid UTF-8") << answer("\"title\": \"\xff\xfe\"") << unreadable;
        QTest::newRow("no entry") << QByteArray("{}") << none;
        QTest::newRow("entry not an object") << QByteArray("{\"ISBN:9780306406157\": []}") << none;
        QTest::newRow("other key")
            << QByteArray("{\"ISBN:0306406152\": {\"title\": \"T\"}}") << none;
        QTest::newRow("no title") << answer("\"subtitle\": \"S\"") << none;
        QTest::newRow("title not text") << answer("\"title\": 12") << none;
        QTest::newRow("blank title") << answer("\"title\": \" \\t \"") << none;
        QTest::newRow("title") << answer("\"title\": \"T\"") << int(CatalogueAnswer::Kind::book);
    }
    void outcomes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        const CatalogueAnswer parsed = OpenLibrary::parse(body, isbn);
        QCOMPARE(int(parsed.kind), kind);
        // A book is present exactly when the kind is book.
        QCOMPARE(parsed.book.has_value(), parsed.kind == CatalogueAnswer::Kind::book);
    }

    void fields()
    {
        // The title is trimmed, but the subtitle " " is kept as given. Authors keep only entries
        // whose name is a string, split into family and given whether written with a comma or in
        // natural order. The publisher is the first entry's name, even when empty. A
        // publish_places string instead of an array gives no place. Subjects stop at five.
        // identifiers in the answer do not replace the requested ISBN.
        const QByteArray members =
            "\"title\": \" \\n Quiet Harbours\\t\", \"subtitle\": \" \","
            "\"authors\": [{\"name\": \"Lindqvist, Maren\"}, {\"url\": \"x\"}, {\"name\": 3},"
            "              {\"name\": \"Ana Öberg\"}],"
            "\"publishers\": [{\"name\": \"\"}, {\"name\": \"Second\"}],"
            "\"publish_places\": \"Oslo\","
            "\"publish_date\": \"March 1965\", \"number_of_pages\": 412, \"url\": \"https://x/y\","
            "\"subjects\": [{\"name\": \"1\"}, {\"name\": \"2\"}, {\"name\": \"3\"}, {\"name\": "
            "\"4\"},"
            "             {\"name\": \"5\"}, {\"name\": \"6\"}, {\"name\": \"7\"}],"
            "\"identifiers\": {\"isbn_13\": [\"9999999999999\"]}";
        const CatalogueAnswer parsed = OpenLibrary::parse(answer(members), isbn);
        QVERIFY(parsed.book);
        BookMetadata expected;
        expected.title = u"Quiet Harbours"_qs;
        expected.subtitle = u" "_qs;
        expected.authors = names({"Lindqvist|Maren", "Öberg|Ana"});
        expected.publisher = QString(); // empty names are kept as they stand
        expected.publicationYear = 1965;
        expected.numberOfPages = u"412"_qs;
        expected.url = u"https://x/y"_qs;
        expected.tags = {"1", "2", "3", "4", "5"};
        expected.isbn = isbn;
        QCOMPARE(*parsed.book, expected);
    }

    void fieldsOfTheWrongType_data()
    {
        // number_of_pages counts only as a JSON number whose value is integral and fits, so 412.0
        // gives 412, 1e3 gives 1000 and -3 is kept. 41.5, a string and 18446744073709551615 give
        // none. An authors array with any non-object element, or authors that is not an array,
        // yields no authors at all.
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("pages"); // "-": absent
        QTest::addColumn<int>("authors");
        QTest::newRow("pages as text")
            << QByteArray("\"number_of_pages\": \"412\"") << u"-"_qs << 0;
        QTest::newRow("pages 412.0") << QByteArray("\"number_of_pages\": 412.0") << u"412"_qs << 0;
        QTest::newRow("pages 1e3") << QByteArray("\"number_of_pages\": 1e3") << u"1000"_qs << 0;
        QTest::newRow("pages 41.5") << QByteArray("\"number_of_pages\": 41.5") << u"-"_qs << 0;
        QTest::newRow("pages negative") << QByteArray("\"number_of_pages\": -3") << u"-3"_qs << 0;
        QTest::newRow("pages beyond 64 bits")
            << QByteArray("\"number_of_pages\": 18446744073709551615") << u"-"_qs << 0;
        QTest::newRow("authors with a text element")
            << QByteArray("\"authors\": [{\"name\": \"A B\"}, \"C D\"]") << u"-"_qs << 0;
        QTest::newRow("authors not an array")
            << QByteArray("\"authors\": {\"name\": \"A B\"}") << u"-"_qs << 0;
    }
    void fieldsOfTheWrongType()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, pages);
        QFETCH(int, authors);
        const CatalogueAnswer parsed =
            OpenLibrary::parse(answer("\"title\": \"T\", " + members), isbn);
        QVERIFY(parsed.book);
        QCOMPARE(parsed.book->numberOfPages.value_or(u"-"_qs), pages);
        QCOMPARE(parsed.book->authors.size(), authors);
    }

    void realAnswers()
    {
        VARNELO_FIXTURE(u"openlibrary/9780316030571.json"_qs, body);
        const CatalogueAnswer parsed = OpenLibrary::parse(body, u"9780316030571"_qs);
        QVERIFY(parsed.book);
        QCOMPARE(parsed.book->title, u"Use of Weapons"_qs);
        QCOMPARE(parsed.book->authors, names({"Banks|Iain M."}));
        QCOMPARE(parsed.book->publisher, u"Orbit"_qs);
        QCOMPARE(parsed.book->place, std::nullopt);
        QCOMPARE(parsed.book->publicationYear, 2008);
        QCOMPARE(parsed.book->numberOfPages, u"480"_qs);
        QCOMPARE(parsed.book->tags.size(), 5);

        // The answer holds no "number_of_pages", only a "pagination" text.
        VARNELO_FIXTURE(u"openlibrary/9781778041303.json"_qs, modern);
        const CatalogueAnswer plague = OpenLibrary::parse(modern, u"9781778041303"_qs);
        QVERIFY(plague.book);
        QCOMPARE(plague.book->numberOfPages, std::nullopt);
        QCOMPARE(plague.book->authors.size(), 3);
        // The publisher name is taken as given, even when it reads like "Family, Given".
        QCOMPARE(plague.book->publisher, u"Matos, Melissa"_qs);
    }

    void realAnswersOfOtherRequestForms()
    {
        // These answers were requested with the ISBN-10 as the key.
        VARNELO_FIXTURE(u"openlibrary/0385472579.json"_qs, tenKey);
        // The same body gives noBook for the ISBN-13 and a book for the ISBN-10 key, because parse
        // looks only for the key built from the ISBN it receives.
        QCOMPARE(OpenLibrary::parse(tenKey, u"9780385472579"_qs).kind,
                 CatalogueAnswer::Kind::noBook);
        const CatalogueAnswer zen = OpenLibrary::parse(tenKey, u"0385472579"_qs);
        QVERIFY(zen.book);
        QCOMPARE(zen.book->subtitle, u"shouts of nothingness"_qs);
        QCOMPARE(zen.book->place, u"New York"_qs);
        QCOMPARE(zen.book->publicationYear, 1994);

        VARNELO_FIXTURE(u"openlibrary/0575043636_bibkey-without-prefix.json"_qs, noPrefix);
        // A bibkey without the "ISBN:" prefix is not found, so the answer is noBook.
        QCOMPARE(OpenLibrary::parse(noPrefix, u"9780575043633"_qs).kind,
                 CatalogueAnswer::Kind::noBook);
        VARNELO_FIXTURE(u"openlibrary/9780316134262_format-javascript.js"_qs, script);
        QCOMPARE(OpenLibrary::parse(script, u"9780316134262"_qs).kind,
                 CatalogueAnswer::Kind::unreadable);
        VARNELO_FIXTURE(u"openlibrary/0387909850_0201558025_dataobjects_array.json"_qs, array);
        // An answer whose data objects form an array is unreadable, like the top-level array row
        // in outcomes.
        QCOMPARE(OpenLibrary::parse(array, u"9780387909851"_qs).kind,
                 CatalogueAnswer::Kind::unreadable);
    }
};

QTEST_GUILESS_MAIN(TestOpenLibrary)
#include "tst_openlibrary.moc"
