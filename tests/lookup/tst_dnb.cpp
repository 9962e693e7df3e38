/*
 * Tests the DNB reader: the SRU search address built from an ISBN-13, the choice of one record
 * from an answer, the permanent link, the filter on author roles, and whole answers kept as
 * fixtures. Records are written in a short line form, a field tag followed by $-prefixed
 * subfields, which CatalogueTestSupport turns into MARC-XML records and SRU answers. Names are
 * given as Family|Given.
 */
#include "CatalogueTestSupport.h"
#include "lookup/DNB.h"
#include "lookup/MARCReader.h"

namespace {

// The ISBN most rows look up; its ISBN-10 form is 316148410X.
const QString isbn = QStringLiteral("9783161484100");

} // namespace

class TestDNB : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchURL_data()
    {
        QTest::addColumn<QString>("isbn13");
        QTest::addColumn<QByteArray>("expected");
        // A 978 ISBN also exists as an ISBN-10, so the query asks for either form; a 979 ISBN has
        // no ISBN-10 and is asked for alone.
        QTest::newRow("978 names both forms")
            << isbn
            << QByteArray("https://services.dnb.de/sru/dnb?version=1.1&operation=searchRetrieve"
                          "&query=num%3D9783161484100%20or%20num%3D316148410X"
                          "&recordSchema=MARC21-xml&maximumRecords=5");
        QTest::newRow("979 only the ISBN-13")
            << u"9791032305690"_qs
            << QByteArray("https://services.dnb.de/sru/dnb?version=1.1&operation=searchRetrieve"
                          "&query=num%3D9791032305690&recordSchema=MARC21-xml&maximumRecords=5");
    }
    void searchURL()
    {
        QFETCH(QString, isbn13);
        QFETCH(QByteArray, expected);
        QCOMPARE(DNB::searchURL(isbn13).toEncoded(), expected);
    }

    void recordChoice_data()
    {
        QTest::addColumn<QStringList>("records"); // each record's lines joined by "\n"
        QTest::addColumn<QString>("title"); // empty: no book
        // The first record that matches the ISBN is taken, not the first record in the answer; the
        // hyphens in 978-3-16-148410-0 do not stop the match.
        QTest::newRow("other edition first") << QStringList {"020 $a9780306406157\n245 $aOther",
                                                             "020 $a978-3-16-148410-0\n245 $aThis"}
                                             << u"This"_qs;
        // The first record matches but has no 245 $a. The second has an extra character after the
        // ISBN-10 and does not match. So the title comes from the third.
        QTest::newRow("matching record without a title passed over")
            << QStringList {"020 $a9783161484100\n245 $bSub", "020 $a3161484100X\n245 $aNo",
                            "020 $a316148410X\n245 $aSecond"}
            << u"Second"_qs;
        // Only $a is compared, so an ISBN that appears only in $z yields no book.
        QTest::newRow("isbn only in $z")
            << QStringList {"020 $z9783161484100\n245 $aT"} << QString();
        QTest::newRow("no records") << QStringList {} << QString();
    }
    void recordChoice()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, title);
        verifyTitle(DNB::parse(sruAnswerOfRecords(records), isbn), title);
    }

    void permanentLink()
    {
        CatalogueServers servers;
        servers.dnbPermalinkHost = u"links.example"_qs;
        // The 001 control number is appended to the permalink host: the host set in
        // CatalogueServers, otherwise d-nb.info. Without a 001 there is no link.
        const QByteArray withId =
            sruAnswer({marcRecord({"001 1127602284", "020 $a9783161484100", "245 $aT"})});
        QCOMPARE(DNB::parse(withId, isbn, servers).book->url,
                 u"https://links.example/1127602284"_qs);
        QCOMPARE(DNB::parse(withId, isbn).book->url, u"https://d-nb.info/1127602284"_qs);
        const QByteArray withoutId = sruAnswer({marcRecord({"020 $a9783161484100", "245 $aT"})});
        QCOMPARE(DNB::parse(withoutId, isbn).book->url, std::nullopt);
    }

    void authors_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected"); // "Family|Given"
        // The rows show three passes. The first keeps persons with no $4 or with an accepted
        // relator code, lowercased before comparing. Where the first keeps nobody, a second pass
        // drops only excluded codes, compared as written. Failing both, corporate bodies from 110
        // and 710 are used, with trailing punctuation removed.
        QTest::newRow("no relator kept, translator dropped")
            << QStringList {"100 $aMaier, Anna", "700 $aSchulz, Ben$4trl"}
            << QStringList {"Maier|Anna"};
        QTest::newRow("second pass keeps performer, drops illustrator")
            << QStringList {"700 $aKlein, Eva$4prf", "700 $aGross, Jan$4ill"}
            << QStringList {"Klein|Eva"};
        QTest::newRow("first pass lowercases")
            << QStringList {"700 $aKlein, Eva$4AUT", "700 $aGross, Jan$4ill"}
            << QStringList {"Klein|Eva"};
        // ILL is not lowercased in the second pass, so it does not equal the excluded ill and the
        // name stays.
        QTest::newRow("second pass compares as written")
            << QStringList {"700 $aGross, Jan$4ILL"} << QStringList {"Gross|Jan"};
        QTest::newRow("one preferred code among others")
            << QStringList {"100 $aMaier, Anna$4pht", "700 $aSchulz, Ben$4trl$4hrsg"}
            << QStringList {"Schulz|Ben"};
        QTest::newRow("all excluded, corporate body")
            << QStringList {"100 $aMaier, Anna$4pht", "700 $aSchulz, Ben$4trl", "710 $aVerlag$4pbl",
                            "110 $aAmt /"}
            << QStringList {"Amt", "Verlag"};
    }
    void authors()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        QCOMPARE(DNB::authors(singleRecord(lines)), names(expected));
    }

    void realAnswers()
    {
        VARNELO_FIXTURE(u"dnb/9783621285674_isbn-query_authors-roles.xml"_qs, roles);
        const CatalogueAnswer beck = DNB::parse(roles, u"9783621285674"_qs);
        QVERIFY(beck.book);
        BookMetadata expected;
        expected.title = u"Kognitive Therapie der Depression"_qs;
        expected.authors = names(
            {"Beck|Aaron T.", "Rush|A. John", "Shaw|Brian F.", "Emery|Gary", "Hautzinger|Martin"});
        expected.publisher = u"Beltz"_qs;
        expected.place = u"Weinheim"_qs;
        expected.publicationYear = 2017;
        expected.numberOfPages = u"415"_qs;
        expected.isbn = u"9783621285674"_qs;
        expected.url = u"https://d-nb.info/1127602284"_qs;
        // Subject headings are kept in record order, duplicates included.
        expected.tags = {"Depression", "Kognitive Verhaltenstherapie", "Depression",
                         "Ganzheitstherapie"};
        QCOMPARE(*beck.book, expected);

        // The photographer of the 100 field gives way to the two editors.
        VARNELO_FIXTURE(u"dnb/3858818526_rero_dnb.num.xml"_qs, pavillon);
        const CatalogueAnswer pav = DNB::parse(pavillon, u"9783858818522"_qs);
        QVERIFY(pav.book);
        QCOMPARE(pav.book->authors, names({"Schmed|Silvio", "Rüegg|Arthur"}));
        QCOMPARE(pav.book->publisher, u"Scheidegger & Spiess"_qs);
        QCOMPARE(pav.book->subtitle, u"The Restoration of an Architectural Jewel"_qs);
        QCOMPARE(pav.book->numberOfPages, u"88"_qs);

        // A 700 without $4 for the same author is kept beside the 100 field.
        VARNELO_FIXTURE(u"dnb/9783551551672_isbn-query.xml"_qs, potter);
        const CatalogueAnswer stone = DNB::parse(potter, u"9783551551672"_qs);
        QVERIFY(stone.book);
        QCOMPARE(stone.book->authors, names({"Rowling|J. K.", "Rowling|J. K."}));
        QCOMPARE(stone.book->numberOfPages, u"335"_qs);

        VARNELO_FIXTURE(u"dnb/recordid_1214325203_rero.xml"_qs, swedish);
        const CatalogueAnswer hesse = DNB::parse(swedish, u"9789177425366"_qs);
        QVERIFY(hesse.book);
        // The catalogue writes letters decomposed.
        QCOMPARE(canonical(hesse.book->title), canonical(u"Österlandsfärden"_qs));
        QCOMPARE(hesse.book->authors, names({"Hesse|Hermann"}));
        QCOMPARE(hesse.book->publicationYear, 2020);

        // Ten music records, none with an 020: a well-formed answer without the book.
        VARNELO_FIXTURE(u"dnb/multi10_dc.identifier_123_rero.xml"_qs, music);
        // The XML was read but no record matched, so the answer is noBook rather than unreadable.
        QCOMPARE(DNB::parse(music, isbn).kind, CatalogueAnswer::Kind::noBook);
    }
};

QTEST_GUILESS_MAIN(TestDNB)
#include "tst_dnb.moc"
