#include "ui/ExportPreview.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using Row = ExportPreview::Row;

Q_DECLARE_METATYPE(BookMetadata)

namespace {

BookMetadata book(const QString &title)
{
    BookMetadata record;
    record.title = title;
    record.isbn = u"9783161484100"_s;
    record.authors = {{u"Beta"_s, u"Alpha"_s}};
    record.publisher = u"Pub"_s;
    record.place = u"Place"_s;
    record.publicationYear = 1999;
    return record;
}

const Row authors {u"Authors"_s, u"Alpha, Beta"_s};
const Row publisher {u"Publisher"_s, u"Pub"_s};
const Row place {u"Place"_s, u"Place"_s};
const Row year1999 {u"Year"_s, u"1999"_s};
const Row isbn {u"ISBN"_s, u"9783161484100"_s};
const Row missingAuthors {u"Authors"_s, std::nullopt};

} // namespace

class TestExportPreview : public QObject
{
    Q_OBJECT

private slots:
    void showsTitleAndRows_data()
    {
        QTest::addColumn<BookMetadata>("record");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<Row>>("rows");

        const QList<Row> full {authors, publisher, place, year1999, isbn};
        QTest::newRow("untitled") << book(QString()) << u"Untitled"_s << full;
        BookMetadata subtitleOnly = book(QString());
        subtitleOnly.subtitle = u"Sub"_s;
        QTest::newRow("subtitle only") << subtitleOnly << u": Sub"_s << full;

        BookMetadata noAuthors = book(u"T"_s);
        noAuthors.authors.clear();
        QTest::newRow("no authors")
            << noAuthors << u"T"_s << QList<Row> {missingAuthors, publisher, place, year1999, isbn};
        BookMetadata emptyAuthor = book(u"T"_s);
        emptyAuthor.authors = {{}};
        QTest::newRow("one empty author")
            << emptyAuthor << u"T"_s << QList<Row> {publisher, place, year1999, isbn};
        BookMetadata twoEmpty = book(u"T"_s);
        twoEmpty.authors = {{}, {}};
        QTest::newRow("two empty authors")
            << twoEmpty << u"T"_s
            << QList<Row> {{u"Authors"_s, u"; "_s}, publisher, place, year1999, isbn};
        BookMetadata two = book(u"T"_s);
        two.authors.append({QString(), u"Gamma"_s});
        QTest::newRow("two authors")
            << two << u"T"_s
            << QList<Row> {
                   {u"Authors"_s, u"Alpha, Beta; Gamma"_s}, publisher, place, year1999, isbn};

        BookMetadata year0 = book(u"T"_s);
        year0.publicationYear = 0;
        QTest::newRow("year 0") << year0 << u"T"_s
                                << QList<Row> {
                                       authors, publisher, place, {u"Year"_s, u"0"_s}, isbn};
        BookMetadata yearBC = book(u"T"_s);
        yearBC.publicationYear = -350;
        yearBC.publisher = u" "_s; // blanks count as present
        QTest::newRow("year -350")
            << yearBC << u"T"_s
            << QList<Row> {authors, {u"Publisher"_s, u" "_s}, place, {u"Year"_s, u"-350"_s}, isbn};
        BookMetadata bigYear = book(u"T"_s);
        bigYear.publicationYear = 12345;
        QTest::newRow("no grouping")
            << bigYear << u"T"_s
            << QList<Row> {authors, publisher, place, {u"Year"_s, u"12345"_s}, isbn};

        BookMetadata extras = book(u"T"_s);
        extras.numberOfPages = u"300"_s;
        extras.url = u"https://example.org/<b>"_s;
        extras.tags = {u"a"_s, u"b"_s};
        extras.note = u"not shown"_s;
        QTest::newRow("pages, URL, tags") << extras << u"T"_s
                                          << QList<Row> {authors,
                                                         publisher,
                                                         place,
                                                         year1999,
                                                         {u"Pages"_s, u"300"_s},
                                                         isbn,
                                                         {u"URL"_s, u"https://example.org/<b>"_s},
                                                         {u"Tags"_s, u"a, b"_s}};
        BookMetadata emptyTag = book(u"T"_s);
        emptyTag.tags = {QString()};
        emptyTag.numberOfPages = QString();
        emptyTag.url = QString();
        QTest::newRow("one empty tag, empty pages and URL")
            << emptyTag << u"T"_s << QList<Row> {authors, publisher, place, year1999, isbn};

        BookMetadata bare;
        bare.title = u"T"_s;
        bare.isbn = u"9783161484100"_s;
        QTest::newRow("only title and ISBN")
            << bare << u"T"_s
            << QList<Row> {
                   missingAuthors, {u"Publisher"_s, {}}, {u"Place"_s, {}}, {u"Year"_s, {}}, isbn};
    }

    void showsTitleAndRows()
    {
        QFETCH(BookMetadata, record);
        QFETCH(QString, title);
        QFETCH(QList<Row>, rows);
        QCOMPARE(ExportPreview::titleText(record), title);
        QCOMPARE(ExportPreview::rows(record), rows);
    }

    // A text's measured height is that of its lines as drawn, whether it is
    // measured cheaply (one short line) or laid out.
    void textHeightIsTheDrawnHeight_data()
    {
        QTest::addColumn<QString>("text");
        // 0: as many as the text takes.
        QTest::addColumn<int>("lines");
        QTest::newRow("short") << u"Pub"_s << 1;
        QTest::newRow("tabs") << u"a\tb\tc\td\te\tf"_s << 0;
        QTest::newRow("wide glyphs") << u"東京大学出版会東京大学出版会"_s << 0;
        QTest::newRow("long") << u"Structure and Interpretation of Computer Programs"_s << 0;
        QTest::newRow("CR LF") << u"one\r\ntwo"_s << 2;
        QTest::newRow("LF, CR") << u"one\ntwo\rthree"_s << 3;
        QTest::newRow("no space") << u"https://example.org/a-long-address"_s << 0;
    }
    void textHeightIsTheDrawnHeight()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        const QFont font = QApplication::font();
        constexpr qreal width = 120;
        QTextLayout layout(RowDrawing::shownText(text), font);
        const qreal height = RowDrawing::layOut(layout, width);
        QCOMPARE(RowDrawing::textHeight(text, font, QFontMetricsF(font), width), std::ceil(height));
        if (lines > 0)
            QCOMPARE(layout.lineCount(), lines);
    }

    // The preview as the review list draws it: every text verbatim, in the
    // rows' order, the values numbered for selection, a long address wrapped
    // inside the row, and only a value's own text taking a press.
    void drawingShowsTextsVerbatim()
    {
        BookMetadata record = book(u"<b>Bold?</b>"_s);
        record.publisher.reset();
        const QString url = u"https://example.org/an-address-without-a-single-space-that-wraps"_s;
        record.url = url;
        constexpr qreal width = 240;
        const RowDrawing drawing = ExportPreview::drawing(record, width);
        QStringList texts, values;
        for (const RowDrawing::Text &text : drawing.texts) {
            texts.append(text.text);
            if (text.value >= 0) {
                QCOMPARE(text.value, values.size());
                values.append(text.text);
            }
            QVERIFY(text.box.right() <= width);
        }
        QCOMPARE(texts,
                 (QStringList {u"<b>Bold?</b>"_s, u"Authors"_s, u"Alpha, Beta"_s, u"Publisher"_s,
                               u"Missing"_s, u"Place"_s, u"Place"_s, u"Year"_s, u"1999"_s,
                               u"ISBN"_s, u"9783161484100"_s, u"URL"_s, url}));
        QCOMPARE(values,
                 (QStringList {u"Alpha, Beta"_s, u"Place"_s, u"1999"_s, u"9783161484100"_s, url}));
        QCOMPARE(drawing.symbols.size(), 1); // the missing marker's
        const RowDrawing::Text &address = drawing.texts.last();
        QVERIFY(address.box.height() > 1.5 * QFontMetricsF(address.font).height());
        QCOMPARE(drawing.height, address.box.bottom() + 4);
        QCOMPARE(ExportPreview::plainText(record).replace(u'\n', u", "_s),
                 u"<b>Bold?</b>, Authors: Alpha, Beta, Publisher: Missing, Place: Place, "
                 "Year: 1999, ISBN: 9783161484100, URL: "_s
                     + url);

        const RowDrawing::Text &isbnText = drawing.texts[10];
        const qreal middle = isbnText.box.center().y();
        const auto onIsbn = drawing.valueAt({isbnText.box.left() + 2, middle});
        QVERIFY(onIsbn);
        QCOMPARE(onIsbn->value, 3);
        QCOMPARE(onIsbn->cursor, 0);
        const qreal textEnd =
            isbnText.box.left() + QFontMetricsF(isbnText.font).horizontalAdvance(isbnText.text);
        QVERIFY(!drawing.valueAt({textEnd + 10, middle})); // beside the text
        QVERIFY(!drawing.valueAt(drawing.texts[9].box.center())); // its label
        QCOMPARE(drawing.positionIn(3, {textEnd + 10, middle}), isbnText.text.size());
        QCOMPARE(drawing.selectedText({3, 3, 7}), u"3161"_s);
    }
};

QTEST_MAIN(TestExportPreview)
#include "tst_exportpreview.moc"
