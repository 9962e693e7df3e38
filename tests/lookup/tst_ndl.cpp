/*
 * Tests the NDL lookup. searchURL builds the query, and ItemReader turns an RSS answer into one
 * field list per item. parse picks the item whose ISBN matches and maps it to BookMetadata inside
 * a CatalogueAnswer. The answer and isbnField helpers build bodies from item fragments, so each
 * row changes only the elements it is about. An empty expected title or value means noBook or an
 * absent result. The last tests run parse and ItemReader on saved service answers.
 */
#include "CatalogueTestSupport.h"
#include "lookup/NDL.h"

namespace {

// The ISBN-13 that most synthetic answers are matched against; searchURL copies it into the query
// unchanged.
const QString isbn = QStringLiteral("9784763135476");

// An OpenSearch answer whose items hold these elements.
QByteArray answer(const QStringList &items)
{
    // The channel's own title and link come before the items, so itemReader can show that they are
    // not read as item fields.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\" "
                                 "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><channel>"
                                 "<title>search</title><link>https://example.org/channel</link>");
    for (const QString &item : items)
        xml += QStringLiteral("<item>%1</item>").arg(item);
    return (xml + QStringLiteral("</channel></rss>")).toUtf8();
}

// Types the identifier dcndl:ISBN by default. itemChoice shows that dcndl:ISBN13 also matches,
// while other types, or no xsi:type at all, do not.
QString isbnField(const QString &text, const QString &type = QStringLiteral("dcndl:ISBN"))
{
    return QStringLiteral("<dc:identifier xsi:type=\"%1\">%2</dc:identifier>").arg(type, text);
}

} // namespace

class TestNDL : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchURL()
    {
        QCOMPARE(NDL::searchURL(isbn).toEncoded(),
                 "https://ndlsearch.ndl.go.jp/api/opensearch?isbn=9784763135476&cnt=10");
    }

    void itemReader()
    {
        const QByteArray body = answer(
            {"<dc:title> A &amp; B \n</dc:title><dc:subject "
             "xsi:type=\"dcndl:NDC9\">019</dc:subject>"
             "<dc:creator><foaf:name>nested</foaf:name></dc:creator><dc:description><![CDATA[x]]>"
             "</dc:description>"});
        // Each field holds the element name, its xsi:type when present, and its trimmed,
        // entity-decoded text. CDATA text is not kept, so dc:description ends up empty.
        const std::optional<QList<QList<NDL::Field>>> items = NDL::ItemReader::read(body);
        QVERIFY(items);
        // The channel's own title and link lie outside any item; a nested element
        // replaces the open field, so "dc:creator" itself is not recorded.
        const QList<NDL::Field> expected {{u"dc:title"_qs, std::nullopt, u"A & B"_qs},
                                          {u"dc:subject"_qs, u"dcndl:NDC9"_qs, u"019"_qs},
                                          {u"foaf:name"_qs, std::nullopt, u"nested"_qs},
                                          {u"dc:description"_qs, std::nullopt, QString()}};
        QCOMPARE(*items, QList<QList<NDL::Field>>({expected}));
    }

    void itemChoice_data()
    {
        // parse takes the first item that has an ISBN-typed identifier equal to the wanted ISBN
        // and a non-blank title. Hyphens are ignored and an ISBN-10 is matched to its ISBN-13, so
        // 4-7631-3547-3 answers 9784763135476. A blank or CDATA-only dc:title falls back to a
        // plain title element in the same item; an item with neither is passed over.
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("title"); // empty: no book
        QTest::newRow("ISBN13 type counts")
            << QStringList {isbnField(isbn, "dcndl:ISBN13") + "<dc:title>T</dc:title>"} << u"T"_qs;
        QTest::newRow("other type")
            << QStringList {isbnField(isbn, "dcndl:JPNO") + "<dc:title>T</dc:title>"} << QString();
        QTest::newRow("no type") << QStringList {"<dc:identifier>" + isbn
                                                 + "</dc:identifier><dc:title>T</dc:title>"}
                                 << QString();
        QTest::newRow("hyphenated ISBN-10")
            << QStringList {isbnField("4-7631-3547-3") + "<dc:title>T</dc:title>"} << u"T"_qs;
        QTest::newRow("second item matches")
            << QStringList {isbnField("9784088725093") + "<dc:title>Other</dc:title>",
                            isbnField(isbn) + "<dc:title>Second</dc:title>"}
            << u"Second"_qs;
        QTest::newRow("first of two matches")
            << QStringList {isbnField(isbn) + "<dc:title>First</dc:title>",
                            isbnField(isbn) + "<dc:title>Second</dc:title>"}
            << u"First"_qs;
        QTest::newRow("untitled match passed over")
            << QStringList {isbnField(isbn) + "<dc:title> </dc:title>",
                            isbnField(isbn) + "<title>Plain</title>"}
            << u"Plain"_qs;
        QTest::newRow("empty dc:title, plain title")
            << QStringList {isbnField(isbn) + "<dc:title/><title>Plain</title>"} << u"Plain"_qs;
        QTest::newRow("title in CDATA")
            << QStringList {isbnField(isbn) + "<dc:title><![CDATA[Hidden]]></dc:title>"}
            << QString();
        QTest::newRow("no items") << QStringList {} << QString();
    }
    void itemChoice()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, title);
        const CatalogueAnswer parsed = NDL::parse(answer(items), isbn);
        // The kind is book exactly when a title is expected; otherwise it is noBook, even when
        // items exist.
        QCOMPARE(parsed.kind,
                 title.isEmpty() ? CatalogueAnswer::Kind::noBook : CatalogueAnswer::Kind::book);
        if (parsed.book)
            QCOMPARE(parsed.book->title, title);
    }

    void creators_data()
    {
        // Trailing dates are removed first, together with a comma or blanks before them. The dates
        // are four digits and a hyphen, with an optional second year and question marks. The rest
        // splits at its first comma into family and given; without a comma it splits at the
        // blanks, with the later word as the family name. "Kato 12345-" loses only "2345-", which
        // leaves "Kato 1" and so family "1". Dates inside the text stay, a single word is kept
        // whole, and nothing left means no author.
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("expected"); // "Family|Given"; empty: no name
        QTest::newRow("comma and dates")
            << u"Natsume, Soseki, 1867-1916"_qs << u"Natsume|Soseki"_qs;
        QTest::newRow("open dates") << u"尾田, 栄一郎, 1975-"_qs << u"尾田|栄一郎"_qs;
        QTest::newRow("uncertain dates") << u"Sato Taro 1901?-1990?"_qs << u"Taro|Sato"_qs;
        QTest::newRow("dates inside stay")
            << u"Kato, 1901-1990, editor"_qs << u"Kato|1901-1990, editor"_qs;
        QTest::newRow("one word") << u"尾田/栄一郎"_qs << u"尾田/栄一郎"_qs;
        QTest::newRow("only dates") << u"1901-1990"_qs << QString();
        QTest::newRow("comma after a blank") << u"Sato Taro ,1901-"_qs << u"Taro|Sato"_qs;
        QTest::newRow("digits before the dates") << u"Kato 12345-"_qs << u"1|Kato"_qs;
        // Restarting inside a long run of blanks would exhaust the engine's time.
        QTest::newRow("long run of blanks first")
            << u"Sato"_qs + QString(20000, u' ') + u"Taro, 1901-1990"_qs << u"Taro|Sato"_qs;
    }
    void creators()
    {
        QFETCH(QString, creator);
        QFETCH(QString, expected);
        const CatalogueAnswer parsed =
            NDL::parse(answer({isbnField(isbn) + "<dc:title>T</dc:title><dc:creator>" + creator
                               + "</dc:creator>"}),
                       isbn);
        QVERIFY(parsed.book);
        QCOMPARE(parsed.book->authors,
                 expected.isEmpty() ? QList<AuthorName>() : names({expected}));
    }

    void pageCount_data()
    {
        // NDL::pageCount returns the number glued to or before the last p, 頁 or ページ unit, so "320p
        // 図版12p" gives 12. The p need not end a word, so "2 plates" gives 2. Full-width digits and
        // a full-width p are not recognised, and a volume count gives nothing.
        QTest::addColumn<QString>("extent");
        QTest::addColumn<QString>("expected"); // empty: absent
        QTest::newRow("glued p") << u"320p"_qs << u"320"_qs;
        QTest::newRow("with size") << u"xii, 320p ; 21cm"_qs << u"320"_qs;
        QTest::newRow("last wins") << u"320p 図版12p"_qs << u"12"_qs;
        QTest::newRow("volumes") << u"3冊"_qs << QString();
        QTest::newRow("kanji page") << u"254頁"_qs << u"254"_qs;
        QTest::newRow("katakana page") << u"12 ページ"_qs << u"12"_qs;
        QTest::newRow("p starts a word") << u"2 plates"_qs << u"2"_qs;
        QTest::newRow("full-width p") << u"２０７ｐ ; １８ｃｍ"_qs << QString();
        QTest::newRow("long run of digits first")
            << QString(20000, u'7') + u"x, 12p"_qs << u"12"_qs;
    }
    void pageCount()
    {
        QFETCH(QString, extent);
        QFETCH(QString, expected);
        QCOMPARE(NDL::pageCount(extent).value_or(QString()), expected);
    }

    void mapping()
    {
        // The first non-empty dc:publisher wins. The year comes from the dc:date text "2016.6",
        // and pages come from dc:extent through pageCount. The URL is the item's plain link. Tags
        // are the non-empty dc:subject values other than the NDC9-typed one, capped at five, so S6
        // and S7 drop out.
        QString item = isbnField(isbn)
            + "<dc:title>T</dc:title><dc:publisher></dc:publisher><dc:publisher>Pub</dc:publisher>"
              "<dc:date xsi:type=\"dcterms:W3CDTF\">2016.6</dc:date><dc:extent>254p</dc:extent>"
              "<link>https://example.org/item</link><dc:subject "
              "xsi:type=\"dcndl:NDC9\">019</dc:subject>"
              "<dc:subject></dc:subject>";
        for (int i = 1; i <= 7; ++i)
            item += QStringLiteral("<dc:subject>S%1</dc:subject>").arg(i);
        const CatalogueAnswer parsed = NDL::parse(answer({item}), isbn);
        QVERIFY(parsed.book);
        BookMetadata expected;
        expected.title = u"T"_qs;
        expected.publisher = u"Pub"_qs;
        expected.publicationYear = 2016;
        expected.numberOfPages = u"254"_qs;
        expected.isbn = isbn;
        expected.url = u"https://example.org/item"_qs;
        expected.tags = {"S1", "S2", "S3", "S4", "S5"};
        QCOMPARE(*parsed.book, expected);
    }

    void realAnswers()
    {
        VARNELO_FIXTURE(u"ndl/9784763135476.xml"_qs, body);
        const CatalogueAnswer parsed = NDL::parse(body, isbn);
        QVERIFY(parsed.book);
        BookMetadata expected;
        expected.title = u"1冊20分、読まずに「わかる!」すごい読書術"_qs;
        expected.authors = names({"渡邊|康弘"});
        expected.publisher = u"サンマーク出版"_qs;
        expected.publicationYear = 2016;
        expected.numberOfPages = u"254"_qs;
        expected.isbn = isbn;
        expected.url = u"https://ndlsearch.ndl.go.jp/books/R100000002-I027301837"_qs;
        expected.tags = {"速読法"};
        QCOMPARE(*parsed.book, expected);

        // Four items for one book, all with the ISBN-10 form: the first one answers.
        VARNELO_FIXTURE(u"ndl/9784088725093.xml"_qs, onePiece);
        const CatalogueAnswer first = NDL::parse(onePiece, u"9784088725093"_qs);
        QVERIFY(first.book);
        QCOMPARE(first.book->title, u"ONE PIECE"_qs);
        QCOMPARE(first.book->authors, names({"尾田/栄一郎"}));
        QCOMPARE(first.book->numberOfPages, u"207"_qs);

        // An answer of the older service: no dc:date, so no year.
        VARNELO_FIXTURE(u"ndl/406258087X_iss.xml"_qs, older);
        // parse is given the ISBN-13 form of the number the file is named after.
        const CatalogueAnswer neumann = NDL::parse(older, u"9784062580878"_qs);
        QVERIFY(neumann.book);
        QCOMPARE(neumann.book->authors, names({"佐藤|俊樹"}));
        QCOMPARE(neumann.book->publicationYear, std::nullopt);
        QCOMPARE(neumann.book->tags, QStringList({"情報サービス", "情報産業", "産業と社会"}));

        VARNELO_FIXTURE(u"ndl/0262220733_iss.xml"_qs, trec);
        // As above, parse receives the ISBN-13 form.
        const CatalogueAnswer trecBook = NDL::parse(trec, u"9780262220736"_qs);
        QVERIFY(trecBook.book);
        QCOMPARE(trecBook.book->numberOfPages, u"462"_qs);
        QCOMPARE(trecBook.book->authors.size(), 3);

        VARNELO_FIXTURE(u"ndl/zero_results_title_search.xml"_qs, zero);
        // An answer without matching items is noBook, not unreadable.
        QCOMPARE(NDL::parse(zero, isbn).kind, CatalogueAnswer::Kind::noBook);
    }

    void realAnswerWithManyItems()
    {
        // A 200-item keyword search; the ISBN stands in two items, hyphenated in the first.
        VARNELO_FIXTURE(u"ndl/multi200_keyword_search.xml"_qs, body);
        // value() throws if the read fails, so this line also requires that the 200-item body
        // parses.
        QCOMPARE(NDL::ItemReader::read(body).value().size(), 200);
        const CatalogueAnswer parsed = NDL::parse(body, u"9784494002993"_qs);
        QVERIFY(parsed.book);
        QCOMPARE(parsed.book->url, u"https://ndlsearch.ndl.go.jp/books/R100000002-I025023885"_qs);
        QCOMPARE(parsed.book->numberOfPages, u"24"_qs);
        QCOMPARE(parsed.book->authors, names({"三浦|太郎"}));
        // The file-wide ISBN is not in this answer, so the same body gives noBook.
        QCOMPARE(NDL::parse(body, isbn).kind, CatalogueAnswer::Kind::noBook);
    }
};

QTEST_GUILESS_MAIN(TestNDL)
#include "tst_ndl.moc"
