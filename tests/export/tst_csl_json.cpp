/*
 * Checks the CSL JSON writer on a pretty-printed file for one book, on single items compared as
 * compact dumps, and on a whole file parsed back with nlohmann::json. Items are compared through
 * dump(), whose objects keep their keys in sorted order, so the expected strings list members
 * alphabetically.
 */
#include "BibliographicSamples.h"

#include "export/CSLJSON.h"

#include <QTest>

using namespace Samples;
using nlohmann::json;

class TestCSLJSON : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exampleBook()
    {
        // Members are sorted by name and indented by two spaces; id repeats the ISBN, and the year
        // sits inside nested date-parts arrays.
        const QByteArray expected = R"([
  {
    "ISBN": "9781234567897",
    "author": [
      {
        "family": "Moreno",
        "given": "Ada"
      }
    ],
    "id": "9781234567897",
    "issued": {
      "date-parts": [
        [
          1999
        ]
      ]
    },
    "title": "Salt Roads",
    "type": "book"
  }
])";
        QCOMPARE(ExportService::cslJSON({saltRoads()}), expected);
    }

    void items_data()
    {
        QTest::addColumn<BookMetadata>("book");
        QTest::addColumn<QString>("expected");

        // Optional members with no value are left out entirely rather than written as null.
        QTest::newRow("bare: no author, no keyword")
            << minimal()
            << uR"({"ISBN":"9781234567897","id":"9781234567897","title":"Salt","type":"book"})"_qs;

        BookMetadata full = dozen().first();
        // A corporate author is written as a literal name, and a page count that is not a plain
        // number stays a string.
        full.authors.prepend(corporate(u"Example Society"_qs));
        full.numberOfPages = u"xii, 320"_qs;
        QTest::newRow("every member, literal name, pages stay text")
            << full
            << uR"({"ISBN":"9781234567897","URL":"https://example.org/books/salt?a=1&b=2",)"
               uR"("author":[{"literal":"Example Society"},{"family":"Moreno","given":"Ada"},)"
               uR"({"family":"Lind","given":"Bo"}],"id":"9781234567897",)"
               uR"("issued":{"date-parts":[[1999]]},"keyword":"History, Maps",)"
               uR"("note":"First edition.","number-of-pages":"xii, 320","publisher":"Atelier Nord",)"
               uR"("publisher-place":"Lyon","title":"The Salt Roads: A Novel","type":"book"})"_qs;
        // Fields present but empty are kept as empty strings, while the missing authors and
        // keywords still produce no member.
        QTest::newRow("present but empty")
            << emptyFields()
            << uR"({"ISBN":"9780306406157","URL":"","id":"9780306406157","note":"",)"
               uR"("number-of-pages":"","publisher":"","publisher-place":"","title":"Blank Pages",)"
               uR"("type":"book"})"_qs;
    }
    void items()
    {
        QFETCH(BookMetadata, book);
        QFETCH(QString, expected);
        QCOMPARE(BookJSON::fromUTF8(ExportService::cslJSONItem(book).dump()), expected);
    }

    void fileKeepsTextAndSlashes()
    {
        const QList<BookMetadata> books = dozen();
        const QByteArray bytes = ExportService::cslJSON(books);
        // The file starts without a UTF-8 byte order mark, and slashes in the URL are not escaped
        // as \/.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("\"URL\": \"https://example.org/books/salt?a=1&b=2\""));
        QVERIFY(!bytes.contains("\\/"));
        const json parsed = json::parse(bytes.toStdString());
        QCOMPARE(parsed.size(), size_t(books.size()));
        for (qsizetype i = 0; i < books.size(); ++i)
            QCOMPARE(BookJSON::fromUTF8(parsed[i]["title"]), books[i].fullTitle());
        // An empty list gives a bare empty array with no pretty-print line breaks.
        QCOMPARE(ExportService::cslJSON({}), QByteArray("[]"));
    }
};

QTEST_GUILESS_MAIN(TestCSLJSON)
#include "tst_csl_json.moc"
