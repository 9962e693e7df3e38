/*
 * Tests the BnF reader for UNIMARC answers: the SRU URL, the choice among records by an ISBN in
 * 010 or 073, and the imprint taken from 210 and 214. It also covers the title, pages, tags and
 * URL mapping, author roles from $4 codes, the source note, and stored real answers. Synthetic
 * answers come from the shared helpers, and the fixture tests skip when a file is missing.
 */
#include "CatalogueTestSupport.h"
#include "lookup/BnF.h"
#include "lookup/MARCReader.h"

#include <QTimeZone>

namespace {

const QString isbn = QStringLiteral("9782070541270");

} // namespace

class TestBnF : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchURL_data()
    {
        QTest::addColumn<QString>("isbn13");
        QTest::addColumn<QByteArray>("expected");
        // A 978 ISBN also has an ISBN-10 form, so the query lists both; a 979 ISBN has none, so
        // only the 13 digits are searched.
        QTest::newRow("978 names both forms")
            << isbn
            << QByteArray("https://catalogue.bnf.fr/api/SRU?version=1.2&operation=searchRetrieve"
                          "&query=bib.isbn%20any%20%229782070541270%202070541274%22"
                          "&recordSchema=unimarcxchange&maximumRecords=5");
        QTest::newRow("979 only the ISBN-13")
            << u"9791032305690"_qs
            << QByteArray("https://catalogue.bnf.fr/api/SRU?version=1.2&operation=searchRetrieve"
                          "&query=bib.isbn%20any%20%229791032305690%22"
                          "&recordSchema=unimarcxchange&maximumRecords=5");
    }
    void searchURL()
    {
        QFETCH(QString, isbn13);
        QFETCH(QByteArray, expected);
        QCOMPARE(BnF::searchURL(isbn13).toEncoded(), expected);
    }

    void recordChoice_data()
    {
        QTest::addColumn<QStringList>("records"); // each record's lines joined by "\n"
        QTest::addColumn<QString>("title"); // empty: no book
        // A record with a matching ISBN wins, a record with no ISBN is the fallback, and a record
        // carrying only other ISBNs is never taken.
        QTest::newRow("ISBN-less record after another edition")
            << QStringList {"010 $a9780306406157\n200 $aOther", "200 $aNo ISBN"} << u"No ISBN"_qs;
        QTest::newRow("matching record before ISBN-less one")
            << QStringList {"200 $aNo ISBN", "073 $a9782070541270\n200 $aMatch"} << u"Match"_qs;
        // Any field may match: the third record's 010 is wrong but its 073 matches. The untitled
        // first record matches through its ISBN-10 form but is skipped.
        QTest::newRow("untitled match, next match")
            << QStringList {"010 $a2-07-054127-4\n200 $bx", "200 $aNo ISBN",
                            "010 $axx\n073 $a9782070541270\n200 $aSecond match"}
            << u"Second match"_qs;
        // An 010 that has only $b counts as carrying no ISBN.
        QTest::newRow("untitled match, then ISBN-less")
            << QStringList {"010 $a2-07-054127-4\n200 $bx", "010 $bbr.\n200 $aNo ISBN"}
            << u"No ISBN"_qs;
        QTest::newRow("only other editions")
            << QStringList {"010 $a9780306406157\n200 $aOther"} << QString();
    }
    void recordChoice()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, title);
        verifyTitle(BnF::parse(sruAnswerOfRecords(records), isbn), title);
    }

    void imprint_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("place");
        QTest::addColumn<qint64>("year"); // 0: absent
        // A 214 with $c is preferred even when a 210 comes first. "[Paris]" loses its brackets,
        // and "DL 2019" yields 2019.
        QTest::newRow("214 with $c over 210")
            << QStringList {"210 $aLyon$d1990", "214 $a[Paris]$cGallimard$dDL 2019"}
            << u"Gallimard"_qs << u"Paris"_qs << qint64(2019);
        // A first 214 without $c is passed over for a later one that has it.
        QTest::newRow("second 214 has $c")
            << QStringList {"214 $aimpr. en Espagne", "214 $aParis$cSeuil$d2001"} << u"Seuil"_qs
            << u"Paris"_qs << qint64(2001);
        QTest::newRow("210 with $c over 214 without")
            << QStringList {"214 $aNantes$d2000", "210 $aLille$cAtelier$d1999"} << u"Atelier"_qs
            << u"Lille"_qs << qint64(1999);
        // When no field has $c, the first 214 supplies place and year, and no publisher is set.
        QTest::newRow("first 214 without any $c")
            << QStringList {"210 $aLille", "214 $aNantes$d2000"} << QString() << u"Nantes"_qs
            << qint64(2000);
        // Bracketed placeholders give no place or publisher, but the year is kept.
        QTest::newRow("placeholder")
            << QStringList {"210 $a[S.l.]$c[s.n.]$d1850"} << QString() << QString() << qint64(1850);
    }
    void imprint()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, publisher);
        QFETCH(QString, place);
        QFETCH(qint64, year);
        const std::optional<BookMetadata> book =
            BnF::metadata(singleRecord(QStringList {"200 $aT"} + lines), isbn);
        QVERIFY(book);
        QCOMPARE(book->publisher.value_or(QString()), publisher);
        QCOMPARE(book->place.value_or(QString()), place);
        QCOMPARE(book->publicationYear.value_or(0), year);
    }

    void mapping()
    {
        QStringList lines {"003 http://catalogue.bnf.fr/ark:/12148/cb1",
                           "200 $aLes Mots :$hT. 2$iLes Choses$hT. 3$eroman /",
                           "215 $a1 vol. (534 p.)$d18 cm", "606 $xnone"};
        // These six 606 subjects yield only five tags; the 606 holding only $x adds none.
        for (int i = 1; i <= 6; ++i)
            lines.append(QStringLiteral("606 $aSujet %1").arg(i));
        const std::optional<BookMetadata> book = BnF::metadata(singleRecord(lines), isbn);
        QVERIFY(book);
        // The $h parts follow $a, each joined by ". ", and $i comes last; the $e subtitle loses
        // its trailing " /".
        QCOMPARE(book->title, u"Les Mots. T. 2. T. 3. Les Choses"_qs);
        QCOMPARE(book->subtitle, u"roman"_qs);
        // "1 vol. (534 p.)" yields 534, and the 003 value becomes the book's URL.
        QCOMPARE(book->numberOfPages, u"534"_qs);
        QCOMPARE(book->url, u"https://catalogue.bnf.fr/ark:/12148/cb1"_qs);
        QCOMPARE(book->tags, QStringList({"Sujet 1", "Sujet 2", "Sujet 3", "Sujet 4", "Sujet 5"}));
        QCOMPARE(book->note, std::nullopt);
        // A 200 without $a, or a title left empty once its << >> markers are removed, gives no
        // book.
        QCOMPARE(BnF::metadata(singleRecord({"200 $eno title"}), isbn), std::nullopt);
        QCOMPARE(BnF::metadata(singleRecord({"200 $a<< >>"}), isbn), std::nullopt);
    }

    void authors_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected"); // "Family|Given"
        // When any 070 person is present, only those people count as authors.
        QTest::newRow("author code wins")
            << QStringList {"702 $aMénard$bJean$4730", "700 $aRowling$bJ. K.$4070"}
            << QStringList {"Rowling|J. K."};
        // Without a 070, the 730 and 080 people are dropped, while a 340 and an uncoded 701 are
        // kept. Names from 700 come before those from 701.
        QTest::newRow("without 070, excluded roles dropped")
            << QStringList {"702 $aMénard$bJean$4730", "701 $aDupont$bAnne", "702 $aDarcos$4080",
                            "700 $aMartin$bLuc$4340"}
            << QStringList {"Martin|Luc", "Dupont|Anne"};
        // The $a and $b values are neither split nor reordered; only a trailing " /" is removed,
        // and a person without $a is dropped.
        QTest::newRow("names taken as they stand")
            << QStringList {"700 $aDe la Tour, Jean$bMarie Anne /$4070", "701 $aSolo$4070",
                            "701 $bOnly$4070"}
            << QStringList {"De la Tour, Jean|Marie Anne", "Solo"};
        // Corporate bodies are used when no person remains: the 710 comes before the 711, its
        // trailing " :" is trimmed, and a 702 without $a is ignored.
        QTest::newRow("corporate bodies")
            << QStringList {"711 $aColloque", "710 $aInstitut :", "702 $4730"}
            << QStringList {"Institut", "Colloque"};
    }
    void authors()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        QCOMPARE(BnF::authors(singleRecord(lines)), names(expected));
    }

    void sourceNote()
    {
        // 00:30 on 1 January, one hour ahead of UTC: still 31 December in UTC.
        const QDateTime fetched(QDate(2025, 1, 1), QTime(0, 30), QTimeZone(3600));
        QCOMPARE(BnF::sourceNote(fetched),
                 u"Source: Bibliothèque nationale de France (catalogue.bnf.fr), Licence Ouverte, "
                 "retrieved 2024-12-31"_qs);
        // With a server override, the note names that server's host in place of the default one.
        CatalogueServers servers;
        servers.bnf = QUrl(u"http://127.0.0.1:8080"_qs);
        QVERIFY(BnF::sourceNote(fetched, servers).contains(u"(127.0.0.1)"));
    }

    void realAnswers()
    {
        // The 010 holds only the ISBN-10; it matches the ISBN-13 all the same.
        VARNELO_FIXTURE(u"bnf/9782070541270_rero_ean.xml"_qs, potter);
        const CatalogueAnswer ecole = BnF::parse(potter, isbn);
        QVERIFY(ecole.book);
        BookMetadata expected;
        expected.title = u"Harry Potter à l'école des sorciers"_qs;
        expected.authors = names({"Rowling|J. K."});
        expected.publisher = u"Gallimard"_qs;
        expected.place = u"Paris"_qs;
        expected.publicationYear = 1999;
        expected.numberOfPages = u"232"_qs;
        expected.isbn = isbn;
        expected.url = u"https://catalogue.bnf.fr/ark:/12148/cb37090396w"_qs;
        QCOMPARE(*ecole.book, expected);

        VARNELO_FIXTURE(u"bnf/9782072862014_rero_ean.xml"_qs, hugo);
        const CatalogueAnswer contemplations = BnF::parse(hugo, u"9782072862014"_qs);
        QVERIFY(contemplations.book);
        QCOMPARE(contemplations.book->authors, names({"Hugo|Victor"}));
        QCOMPARE(contemplations.book->publicationYear, 2019);
        QCOMPARE(contemplations.book->numberOfPages, u"534"_qs);

        // Asked for another book, the answer's one record is another edition.
        VARNELO_FIXTURE(u"bnf/ean_123_rero_nonmatching.xml"_qs, other);
        QCOMPARE(BnF::parse(other, isbn).kind, CatalogueAnswer::Kind::noBook);
        // The same answer matches the ISBN that its one record does carry.
        const CatalogueAnswer emploi = BnF::parse(other, u"9782378831233"_qs);
        QVERIFY(emploi.book);
        QCOMPARE(emploi.book->subtitle, u"l'indispensable révolution"_qs);
        QCOMPARE(emploi.book->tags, QStringList({"Marché du travail", "Jeunesse"}));
        QCOMPARE(emploi.book->publisher, u"Jacques-Marie Laffont"_qs);
    }

    void realAnswerWithManyRecords()
    {
        // A keyword search: the first record without 010 and 073 is the answer
        // for an ISBN that no record carries.
        VARNELO_FIXTURE(u"bnf/multi49_anywhere_peter_rero.xml"_qs, body);
        const QList<MARCRecord> records = MARCRecord::Reader::read(body).value();
        // Mirrors the reader's fallback rule: a record is ISBN-less when neither its 010 nor its
        // 073 fields have an $a.
        const auto firstWithoutISBN =
            std::find_if(records.begin(), records.end(), [](const MARCRecord &r) {
                for (const MARCField &f : r.fields(u"010"_qs) + r.fields(u"073"_qs)) {
                    if (f.value(u"a"_qs))
                        return false;
                }
                return true;
            });
        QVERIFY(firstWithoutISBN != records.end());
        const CatalogueAnswer answer = BnF::parse(body, isbn);
        QVERIFY(answer.book);
        // The parsed answer must equal the metadata mapped from that one record alone.
        QCOMPARE(*answer.book, *BnF::metadata(*firstWithoutISBN, isbn));
        // A record that carries the ISBN is preferred to all the ISBN-less ones.
        const CatalogueAnswer matching = BnF::parse(body, u"9781847770912"_qs);
        QVERIFY(matching.book);
        // The record carrying this ISBN is recognised by its URL.
        QCOMPARE(matching.book->url, u"https://catalogue.bnf.fr/ark:/12148/cb42454731n"_qs);
    }
};

QTEST_GUILESS_MAIN(TestBnF)
#include "tst_bnf.moc"
