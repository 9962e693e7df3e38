/*
 * Tests the BNE catalogue reader: its search URL, which of several records is taken, author
 * selection from MARC 21 100, 700 and 710 fields, and a full mapping of one record. Each answer is
 * built from compact field lines with the shared helpers. The answer helper moves every record
 * into the MARC default namespace.
 */
#include "CatalogueTestSupport.h"
#include "lookup/BNE.h"
#include "lookup/MARCReader.h"

namespace {

// The 020 value "84-01-33963-4" in newestRecord carries the same digits as an ISBN-10, and the
// rows expect it to match this ISBN-13.
const QString isbn = QStringLiteral("9788401339639");

// An answer in the catalogue's form: MARC 21 slim records in the default
// namespace inside an SRU 1.2 envelope with the "srw" prefix.
QByteArray answer(const QList<QStringList> &records)
{
    QStringList xml;
    for (const QStringList &lines : records)
        xml.append(
            marcRecord(lines, QString())
                .replace(u"<record>"_qs, u"<record xmlns=\"http://www.loc.gov/MARC21/slim\">"_qs));
    return sruAnswer(xml);
}

} // namespace

class TestBNE : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchURL()
    {
        QCOMPARE(BNE::searchURL(isbn).toEncoded(),
                 "https://catalogo.bne.es/view/sru/34BNE_INST?version=1.2&operation=searchRetrieve"
                 "&query=alma.isbn%3D9788401339639&recordSchema=marcxml&maximumRecords=10");
    }

    void newestRecord_data()
    {
        QTest::addColumn<QStringList>("imprints"); // "-": no year; "other": another ISBN
        QTest::addColumn<QString>("title"); // empty: no book
        // Among matching records the greatest 264 $c year wins, and a tie keeps the earlier
        // record, so record 2 beats record 3.
        QTest::newRow("greatest year, earlier on a tie")
            << QStringList {"2001", "2015", "2015"} << u"2"_qs;
        QTest::newRow("no years: first") << QStringList {"-", "-"} << u"1"_qs;
        QTest::newRow("a year beats none") << QStringList {"1999", "-"} << u"1"_qs;
        QTest::newRow("none then a year") << QStringList {"-", "1999"} << u"2"_qs;
        QTest::newRow("other ISBN never chosen") << QStringList {"2001", "other"} << u"1"_qs;
        QTest::newRow("only other ISBNs") << QStringList {"other"} << QString();
    }
    void newestRecord()
    {
        QFETCH(QStringList, imprints);
        QFETCH(QString, title);
        QList<QStringList> records;
        for (qsizetype i = 0; i < imprints.size(); ++i) {
            const QString &imprint = imprints[i];
            // Each title is the record's 1-based index, so the expected title names the record
            // that was chosen.
            QStringList lines {imprint == u"other" ? u"020 $a9780306406157"_qs
                                                   : u"020 $a84-01-33963-4"_qs,
                               QStringLiteral("245 $a%1").arg(i + 1)};
            // Records with another ISBN get a later year than any matching record, so choosing one
            // of them would show in the result.
            if (imprint == u"other")
                lines.append(u"264 $c2099"_qs);
            else if (imprint != u"-")
                lines.append(QStringLiteral("264 $aMadrid :$bPlaza & Janés,$c%1").arg(imprint));
            records.append(lines);
        }
        const CatalogueAnswer parsed = BNE::parse(answer(records), isbn);
        QCOMPARE(parsed.kind,
                 title.isEmpty() ? CatalogueAnswer::Kind::noBook : CatalogueAnswer::Kind::book);
        if (parsed.book)
            QCOMPARE(parsed.book->title, title);
    }

    void untitledRecordsAreDropped()
    {
        // The untitled record has the newer year, so the reader must drop it before years are
        // compared.
        const CatalogueAnswer parsed = BNE::parse(
            answer({{"020 $a9788401339639", "245 $bsin título", "264 $c2020"},
                    {"020 $a9788401339639", "245 $aLa sombra del viento", "264 $c2001"}}),
            isbn);
        QVERIFY(parsed.book);
        QCOMPARE(parsed.book->title, u"La sombra del viento"_qs);
        QCOMPARE(parsed.book->url, std::nullopt);
    }

    void authors_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected"); // "Family|Given"
        // When a 100 is present, a 700 is kept only if $e or $4 marks authorship: "autor" or
        // "Autora" in either case, or the code "aut".
        QTest::newRow("100 and an Autora")
            << QStringList {"100 $aRuiz, Ana$eautor", "700 $aGil, Eva$eAutora"}
            << QStringList {"Ruiz|Ana", "Gil|Eva"};
        QTest::newRow("100 and an illustrator")
            << QStringList {"100 $aRuiz, Ana", "700 $aGil, Eva$eilustrador"}
            << QStringList {"Ruiz|Ana"};
        QTest::newRow("100 and a 700 without relators")
            << QStringList {"100 $aRuiz, Ana", "700 $aGil, Eva"} << QStringList {"Ruiz|Ana"};
        QTest::newRow("100 kept whatever its relator")
            << QStringList {"100 $aRuiz, Ana$eeditor", "700 $aGil, Eva$4aut"}
            << QStringList {"Ruiz|Ana", "Gil|Eva"};
        // Without a 100, a 700 with no relator counts as an author and a translator does not; a
        // 710 is used only when no person remains.
        QTest::newRow("no 100: unmarked 700 kept, translator not")
            << QStringList {"700 $aGil, Eva", "700 $aSanz, Luis$etraductor"}
            << QStringList {"Gil|Eva"};
        QTest::newRow("no 100: 'author' in $4")
            << QStringList {"700 $aSanz, Luis$etrad.$4author"} << QStringList {"Sanz|Luis"};
        QTest::newRow("corporate fallback")
            << QStringList {"700 $aSanz, Luis$etraductor", "710 $aReal Academia Española."}
            << QStringList {"Real Academia Española."};
    }
    void authors()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        // The names helper splits "Family|Given", and the reader is expected to split a "Family,
        // Given" $a at its comma the same way.
        QCOMPARE(BNE::authors(singleRecord(lines)), names(expected));
    }

    void handWrittenAnswer()
    {
        // Traced: "<<La>>" loses its markers and the title loses its trailing " /". The "(rúst.)"
        // after the ISBN still matches. The place and publisher lose their trailing " :" and ",".
        // "565 p." gives 565, and only 650 $a becomes a tag.
        const CatalogueAnswer parsed =
            BNE::parse(answer({{"001 990010000000108606", "020 $a9788401339639 (rúst.)",
                                "100 $aZafón, Carlos Ruiz$eautor",
                                "245 $a<<La>> sombra del viento /$cCarlos Ruiz Zafón",
                                "264 $aBarcelona :$bPlaza & Janés,$c2004", "300 $a565 p. ;$c23 cm",
                                "650 $aNovela española$ySiglo XXI"}}),
                       isbn);
        QVERIFY(parsed.book);
        // url stays unset, so the 001 control number yields no URL.
        BookMetadata expected;
        expected.title = u"La sombra del viento"_qs;
        expected.authors = names({"Zafón|Carlos Ruiz"});
        expected.publisher = u"Plaza & Janés"_qs;
        expected.place = u"Barcelona"_qs;
        expected.publicationYear = 2004;
        expected.numberOfPages = u"565"_qs;
        expected.isbn = isbn;
        expected.tags = {"Novela española"};
        QCOMPARE(*parsed.book, expected);
    }
};

QTEST_GUILESS_MAIN(TestBNE)
#include "tst_bne.moc"
