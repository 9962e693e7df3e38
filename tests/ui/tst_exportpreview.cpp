/*
 * Tests ExportPreview and RowDrawing. ExportPreview turns a BookMetadata record into a title and
 * labelled rows, and lays those out as positioned texts that a user can press and select. The row
 * tests fix which fields appear, in what order and how they are formatted. The measurement test
 * checks that `RowDrawing::measure` agrees with a real QTextLayout laid out through
 * `RowDrawing::layOut`. The drawing tests check that rows share a baseline, keep their spacing,
 * number their values for selection and map points and ranges back to text. Cases that rely on a
 * Japanese fallback font are skipped when no such font is available.
 */
#include "JapaneseFont.h"
#include "ui/ExportPreview.h"
#include "ui/Style.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using Row = ExportPreview::Row;

Q_DECLARE_METATYPE(BookMetadata)

namespace {

// A record with every shown field set; the single author pair is rendered later in the form
// "Alpha, Beta".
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

// Each row is a label and an optional value, and `std::nullopt` stands for a field the preview
// shows as missing.
const Row authors {u"Authors"_s, u"Alpha, Beta"_s};
const Row publisher {u"Publisher"_s, u"Pub"_s};
const Row place {u"Place"_s, u"Place"_s};
const Row year1999 {u"Year"_s, u"1999"_s};
const Row isbn {u"ISBN"_s, u"9783161484100"_s};
const Row missingAuthors {u"Authors"_s, std::nullopt};

// A found record from the Japanese catalogue, with no place.
BookMetadata japaneseRecord()
{
    BookMetadata record;
    record.title = u"1冊20分、読まずに「わかる!」すごい読書術"_s;
    record.isbn = u"9784763135476"_s;
    record.authors = {{u"康弘"_s, u"渡邊"_s}};
    record.publisher = u"サンマーク出版"_s;
    record.publicationYear = 2016;
    record.numberOfPages = u"254"_s;
    record.url = u"https://ndlsearch.ndl.go.jp/books/R100000002-I027301837"_s;
    record.tags = {u"速読法"_s};
    return record;
}

// Where the text's first line is drawn, from the row's top.
qreal firstBaseline(const RowDrawing::Text &text)
{
    // Lays the text out the same way the drawing does, at its box's width, so the result matches
    // what is drawn.
    QTextLayout layout(RowDrawing::shownText(text.text), text.font);
    RowDrawing::layOut(layout, text.box.width());
    // The box top plus the first line's offset and ascent gives the baseline's height in row
    // coordinates.
    return text.box.top() + layout.lineAt(0).y() + layout.lineAt(0).ascent();
}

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
        // An empty title is shown as "Untitled", but a subtitle alone is shown after a colon in
        // place of the title.
        QTest::newRow("untitled") << book(QString()) << u"Untitled"_s << full;
        BookMetadata subtitleOnly = book(QString());
        subtitleOnly.subtitle = u"Sub"_s;
        QTest::newRow("subtitle only") << subtitleOnly << u": Sub"_s << full;

        BookMetadata noAuthors = book(u"T"_s);
        // No authors at all still gives an Authors row, with the missing marker.
        noAuthors.authors.clear();
        QTest::newRow("no authors")
            << noAuthors << u"T"_s << QList<Row> {missingAuthors, publisher, place, year1999, isbn};
        BookMetadata emptyAuthor = book(u"T"_s);
        // A single author whose names are both empty drops the Authors row entirely, while two
        // such authors join into the bare "; " separator.
        emptyAuthor.authors = {{}};
        QTest::newRow("one empty author")
            << emptyAuthor << u"T"_s << QList<Row> {publisher, place, year1999, isbn};
        BookMetadata twoEmpty = book(u"T"_s);
        twoEmpty.authors = {{}, {}};
        QTest::newRow("two empty authors")
            << twoEmpty << u"T"_s
            << QList<Row> {{u"Authors"_s, u"; "_s}, publisher, place, year1999, isbn};
        BookMetadata two = book(u"T"_s);
        // Authors are joined with "; "; an empty first name leaves the other name with no comma.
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
        // Year 0 and a negative year are shown as numbers, and a publisher made only of blanks is
        // shown and not treated as missing.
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
        // Pages come after the year and before the ISBN; URL and Tags follow the ISBN, tags are
        // joined with ", ", and the note never appears.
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
        // Empty pages, an empty URL or an empty-only tag list add no row at all, unlike the four
        // core fields.
        QTest::newRow("one empty tag, empty pages and URL")
            << emptyTag << u"T"_s << QList<Row> {authors, publisher, place, year1999, isbn};

        BookMetadata bare;
        bare.title = u"T"_s;
        bare.isbn = u"9783161484100"_s;
        // The four core rows are always present and are marked missing when empty; optional rows
        // appear only when they have content.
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

    // A text is measured as it is laid out: its box as tall as its lines
    // and its first baseline as low, whether the font draws it alone (one
    // short line is measured cheaply) or a fallback font with a taller line
    // draws some of it (Japanese), in the title's font and the grid's.
    void measureIsTheLayout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont>("font");
        // 0: as many as the text takes.
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("japanese");
        // Each text is run in both fonts, and the font name is added to the row's label so the
        // cases stay unique.
        const std::pair<const char *, QFont> fonts[] {{"headline", Style::headline()},
                                                      {"callout", Style::callout()}};
        for (const auto &[name, font] : fonts) {
            const auto row = [&](const char *label, const QString &text, int lines,
                                 bool japanese = false) {
                QTest::addRow("%s, %s", label, name) << text << font << lines << japanese;
            };
            row("short", u"Pub"_s, 1);
            row("Latin-1", u"Müller, Zoë"_s, 1);
            row("Greek", u"Ἀριστοτέλης"_s, 1);
            row("tabs", u"a\tb\tc\td\te\tf"_s, 0);
            row("long", u"Structure and Interpretation of Computer Programs"_s, 0);
            // CR LF counts as a single break, but a lone CR separates lines just as LF does.
            row("CR LF", u"one\r\ntwo"_s, 2);
            row("LF, CR", u"one\ntwo\rthree"_s, 3);
            row("no space", u"https://example.org/a-long-address"_s, 0);
            row("Japanese name", u"渡邊, 康弘"_s, 1, true);
            row("Japanese publisher", u"サンマーク出版"_s, 1, true);
            row("Japanese subject", u"速読法"_s, 1, true);
            row("Latin and Japanese", u"Sokudoku: 速読法"_s, 1, true);
            row("Japanese, wrapped", u"東京大学出版会東京大学出版会"_s, 0, true);
        }
    }
    void measureIsTheLayout()
    {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        QFETCH(int, lines);
        QFETCH(bool, japanese);
        constexpr qreal width = 120;
        QTextLayout layout(RowDrawing::shownText(text), font);
        const qreal height = RowDrawing::layOut(layout, width);
        // Skips when the platform font draws the Japanese text itself, since the taller fallback
        // line is what these rows test.
        if (japanese && !JapaneseFont::drawnWithFallback(layout, font))
            QSKIP(JapaneseFont::missing);
        if (lines > 0)
            QCOMPARE(layout.lineCount(), lines);
        const RowDrawing::Measure measure =
            RowDrawing::measure(text, font, QFontMetricsF(font), width);
        // The measured height is the layout's height rounded up to a whole pixel; for example 17.3
        // gives 18.
        QCOMPARE(measure.height, std::ceil(height));
        // The measured ascent must be the first line's real ascent, or baselines would shift when
        // a fallback font draws the text.
        QCOMPARE(measure.ascent, layout.lineAt(0).ascent());
    }

    // Each row of the grid sits on its first baseline: the label's first
    // line, the value's or the missing marker's share it whatever font draws
    // them; each box holds its lines, so a press anywhere on the glyphs takes
    // the value, and a row ends before the spacing under it.
    void gridRowsShareTheirBaseline_data()
    {
        QTest::addColumn<BookMetadata>("record");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("japanese");

        BookMetadata latin = book(u"Slow reading"_s);
        latin.place.reset();
        latin.tags = {u"Reading"_s};
        QTest::newRow("Latin") << latin << 400.0 << false;
        const BookMetadata japanese = japaneseRecord();
        QTest::newRow("Japanese") << japanese << 400.0 << true;
        QTest::newRow("Japanese, wrapped") << japanese << 150.0 << true;
        BookMetadata mixed = japanese;
        mixed.authors = {{u"Yasuhiro"_s, u"渡邊"_s}};
        mixed.publisher = u"Sunmark サンマーク"_s;
        mixed.tags = {u"Speed reading"_s, u"速読法"_s};
        QTest::newRow("Latin and Japanese") << mixed << 400.0 << true;
    }
    void gridRowsShareTheirBaseline()
    {
        QFETCH(BookMetadata, record);
        QFETCH(qreal, width);
        QFETCH(bool, japanese);
        // Without a fallback font for Japanese, the rows cannot test mixed line heights.
        if (japanese && !JapaneseFont::drawnWithFallback())
            QSKIP(JapaneseFont::missing);
        const RowDrawing drawing = ExportPreview::drawing(record, width);
        const QList<RowDrawing::Text> &texts = drawing.texts;
        for (const RowDrawing::Text &text : texts) {
            QTextLayout layout(RowDrawing::shownText(text.text), text.font);
            RowDrawing::layOut(layout, text.box.width());
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            // Every box must reach at least the bottom of its last line's descent, so no glyph
            // extends past the box a press is tested against.
            QVERIFY2(text.box.height() >= last.y() + last.ascent() + last.descent(),
                     qPrintable(text.text));
        }
        // The title, then each row's label and its value or marker.
        QCOMPARE(texts.size() % 2, 1);
        qsizetype symbol = 0;
        // The previous row's bottom, starting from the title, is used to check the gap above each
        // row.
        qreal above = texts.first().box.bottom();
        for (qsizetype n = 1; n < texts.size(); n += 2) {
            const RowDrawing::Text &label = texts[n];
            const RowDrawing::Text &value = texts[n + 1];
            QVERIFY(label.trailing);
            QCOMPARE(firstBaseline(value), firstBaseline(label));
            qreal top = std::min(label.box.top(), value.box.top());
            qreal bottom = std::max(label.box.bottom(), value.box.bottom());
            // A negative value index marks the missing text, which also draws a symbol; symbols
            // are consumed in row order.
            if (value.value < 0) {
                QCOMPARE(value.text, u"Missing"_s);
                const QRectF marker = drawing.symbols.at(symbol++).box;
                top = std::min(top, marker.top());
                bottom = std::max(bottom, marker.bottom());
            } else {
                // The lowest pixels of the value's last line take a press.
                const auto pressed = drawing.valueAt(value.box.bottomLeft() + QPointF(1, -0.5));
                QVERIFY(pressed);
                QCOMPARE(pressed->value, value.value);
            }
            // At least 2 pixels separate consecutive rows, counting the marker symbol's box too.
            QVERIFY2(top >= above + 2, qPrintable(label.text));
            above = bottom;
        }
        QCOMPARE(symbol, drawing.symbols.size());
        // The drawing ends at least 4 pixels below the last row.
        QVERIFY(drawing.height >= above + 4);
    }

    // The preview as the review list draws it: every text verbatim, in the
    // rows' order, the values numbered for selection, a long address wrapped
    // inside the row, and only a value's own text taking a press.
    void drawingShowsTextsVerbatim()
    {
        BookMetadata record = book(u"<b>Bold?</b>"_s);
        // The publisher is left empty, so its row draws "Missing" and the value indices skip it.
        record.publisher.reset();
        const QString url = u"https://example.org/an-address-without-a-single-space-that-wraps"_s;
        record.url = url;
        constexpr qreal width = 240;
        const RowDrawing drawing = ExportPreview::drawing(record, width);
        QStringList texts, values;
        for (const RowDrawing::Text &text : drawing.texts) {
            texts.append(text.text);
            if (text.value >= 0) {
                // Values are numbered from 0 in drawing order, so each index equals the count of
                // values seen before it.
                QCOMPARE(text.value, values.size());
                values.append(text.text);
            }
            // Nothing extends past the given width, including the address that has no space to
            // break at.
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
        // Taller than one and a half lines shows that the address wrapped rather than overflowing.
        QVERIFY(address.box.height() > 1.5 * QFontMetricsF(address.font).height());
        QCOMPARE(drawing.height, address.box.bottom() + 4);
        // The plain text puts the title and each "Label: value" on separate lines, with "Missing"
        // written out for absent fields.
        QCOMPARE(ExportPreview::plainText(record).replace(u'\n', u", "_s),
                 u"<b>Bold?</b>, Authors: Alpha, Beta, Publisher: Missing, Place: Place, "
                 "Year: 1999, ISBN: 9783161484100, URL: "_s
                     + url);

        // Index 10 is the ISBN's value, after the title and five earlier label-and-text pairs; it
        // is value 3, because the missing publisher has no number.
        const RowDrawing::Text &isbnText = drawing.texts[10];
        const qreal middle = isbnText.box.center().y();
        const auto onIsbn = drawing.valueAt({isbnText.box.left() + 2, middle});
        QVERIFY(onIsbn);
        QCOMPARE(onIsbn->value, 3);
        // Two pixels into the text lands before the first character, so the cursor is 0.
        QCOMPARE(onIsbn->cursor, 0);
        const qreal textEnd =
            isbnText.box.left() + QFontMetricsF(isbnText.font).horizontalAdvance(isbnText.text);
        QVERIFY(!drawing.valueAt({textEnd + 10, middle})); // beside the text
        QVERIFY(!drawing.valueAt(drawing.texts[9].box.center())); // its label
        // A point past the end of the text clamps to the text's length, 13 for this ISBN.
        QCOMPARE(drawing.positionIn(3, {textEnd + 10, middle}), isbnText.text.size());
        // On value 3, characters 3 up to 7 of "9783161484100" are "3161".
        QCOMPARE(drawing.selectedText({3, 3, 7}), u"3161"_s);
    }
};

QTEST_MAIN(TestExportPreview)
#include "tst_exportpreview.moc"
