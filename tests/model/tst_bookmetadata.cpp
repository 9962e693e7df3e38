/*
 * Checks BookMetadata and its JSON form in BookJSON. fullRecord() fills every field, including an
 * author with only a family name. read() parses text into a JSON value, and bookFromJSON() turns
 * that value into a book or nothing. Reading is checked both from a parsed value and straight from
 * text with JSONReader, and the two must agree. Equality treats canonically equivalent strings as
 * the same.
 */
#include "model/BookMetadata.h"
#include "model/JSONReader.h"

#include <QSet>
#include <QTest>

using nlohmann::json;

namespace {

BookMetadata fullRecord()
{
    BookMetadata book;
    book.title = u"Wegmarken"_qs;
    book.subtitle = u"Eine Einführung"_qs;
    // The second author has an empty given name, which the JSON still writes as an empty string.
    book.authors = {{u"Martin"_qs, u"Heidegger"_qs}, {QString(), u"Klostermann"_qs}};
    book.publisher = u"Klostermann"_qs;
    book.place = u"Frankfurt am Main"_qs;
    book.publicationYear = 1967;
    book.numberOfPages = u"vi, 398 S."_qs;
    book.isbn = u"9783465034019"_qs;
    book.url = u"https://example.org/b/1"_qs;
    book.tags = {u"Philosophie"_qs, u"Ontologie"_qs};
    book.note = u"Source: test"_qs;
    return book;
}

std::optional<BookMetadata> read(const char *text)
{
    return BookJSON::bookFromJSON(json::parse(text));
}

} // namespace

class TestBookMetadata : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void authorParsing_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("family");
        // With a comma, the text before the first comma is the family name and everything after it
        // the given name, each trimmed.
        QTest::newRow("comma") << u"Doe, Jane"_qs << u"Jane"_qs << u"Doe"_qs;
        QTest::newRow("comma with blanks") << u"Doe ,  Jane "_qs << u"Jane"_qs << u"Doe"_qs;
        QTest::newRow("further commas") << u"Doe, Jane, Jr."_qs << u"Jane, Jr."_qs << u"Doe"_qs;
        QTest::newRow("no family") << u", Jane"_qs << u"Jane"_qs << QString();
        QTest::newRow("no given") << u"Doe,"_qs << QString() << u"Doe"_qs;
        // Without a comma, the last word after a plain space is the family name and the rest is
        // the given name. A run of spaces counts as one break.
        QTest::newRow("given family") << u"Jane Q. Doe"_qs << u"Jane Q."_qs << u"Doe"_qs;
        QTest::newRow("space runs") << u"Jane   Doe"_qs << u"Jane"_qs << u"Doe"_qs;
        QTest::newRow("one word") << u"  Doe  "_qs << QString() << u"Doe"_qs;
        QTest::newRow("empty") << QString() << QString() << QString();
        // Tab, no-break space and ideographic space are trimmed from the ends, so a text made only
        // of them gives two empty names.
        QTest::newRow("blanks only") << u" \t\u00a0\u3000"_qs << QString() << QString();
        // Only the plain space splits words. A tab, no-break space or thin space inside a name
        // leaves it whole, so "Jane\tDoe" is all family name.
        QTest::newRow("tab does not split") << u"Jane\tDoe"_qs << QString() << u"Jane\tDoe"_qs;
        QTest::newRow("nbsp trimmed, not split")
            << u"\u00a0Jane\u00a0Doe\u00a0"_qs << QString() << u"Jane\u00a0Doe"_qs;
        QTest::newRow("thin space inside")
            << u"Jane\u2009Q. Doe"_qs << u"Jane\u2009Q."_qs << u"Doe"_qs;
        QTest::newRow("tabs around comma") << u"\tDoe\t,\tJane\t"_qs << u"Jane"_qs << u"Doe"_qs;
        // Line breaks and the line separator are neither trimmed nor split on, so they stay in
        // whichever name they touch.
        QTest::newRow("line break kept") << u"Jane Doe\n"_qs << u"Jane"_qs << u"Doe\n"_qs;
        QTest::newRow("line break is no blank") << u"\nDoe"_qs << QString() << u"\nDoe"_qs;
        QTest::newRow("line separator kept")
            << u"Doe,\u2028Jane"_qs << u"\u2028Jane"_qs << u"Doe"_qs;
    }
    void authorParsing()
    {
        QFETCH(QString, display);
        QFETCH(QString, given);
        QFETCH(QString, family);
        const AuthorName name = AuthorName::parsing(display);
        QCOMPARE(name.givenName, given);
        QCOMPARE(name.familyName, family);
    }

    void fullTitle_data()
    {
        QTest::addColumn<std::optional<QString>>("subtitle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << std::optional<QString>() << u"Wegmarken"_qs;
        QTest::newRow("empty") << std::optional<QString>(QString()) << u"Wegmarken"_qs;
        QTest::newRow("subtitle") << std::optional<QString>(u"Eine Einführung"_qs)
                                  << u"Wegmarken: Eine Einführung"_qs;
        // Only an absent or empty subtitle is left out. A subtitle of one blank is still joined
        // with ": ", which gives two blanks at the end.
        QTest::newRow("one blank counts") << std::optional<QString>(u" "_qs) << u"Wegmarken:  "_qs;
    }
    void fullTitle()
    {
        QFETCH(std::optional<QString>, subtitle);
        QFETCH(QString, expected);
        BookMetadata book;
        book.title = u"Wegmarken"_qs;
        book.subtitle = subtitle;
        QCOMPARE(book.fullTitle(), expected);
    }

    void jsonWritesOnlyPresentKeysInOrder()
    {
        BookMetadata minimal;
        minimal.isbn = u"9780306406157"_qs;
        // title, authors, isbn and tags are always written, even when empty; the optional keys
        // appear only when set.
        QCOMPARE(QString::fromStdString(BookJSON::toJSON(minimal).dump()),
                 uR"({"title":"","authors":[],"isbn":"9780306406157","tags":[]})"_qs);

        BookMetadata empties = minimal;
        // Optional strings that are set but empty are written as "", unlike absent ones.
        empties.subtitle = QString();
        empties.note = QString();
        QCOMPARE(
            QString::fromStdString(BookJSON::toJSON(empties).dump()),
            uR"({"title":"","subtitle":"","authors":[],"isbn":"9780306406157","tags":[],"note":""})"_qs);

        // Keys follow one fixed order whatever is set, and each author is an object with givenName
        // first, then familyName.
        QCOMPARE(
            QString::fromStdString(BookJSON::toJSON(fullRecord()).dump()),
            uR"({"title":"Wegmarken","subtitle":"Eine Einführung","authors":[)"
            uR"({"givenName":"Martin","familyName":"Heidegger"},)"
            uR"({"givenName":"","familyName":"Klostermann"}],"publisher":"Klostermann",)"
            uR"("place":"Frankfurt am Main","publicationYear":1967,"numberOfPages":"vi, 398 S.",)"
            uR"("isbn":"9783465034019","url":"https://example.org/b/1",)"
            uR"("tags":["Philosophie","Ontologie"],"note":"Source: test"})"_qs);
    }

    void jsonRoundTrip()
    {
        const BookMetadata book = fullRecord();
        const std::optional<BookMetadata> back =
            BookJSON::bookFromJSON(json::parse(BookJSON::toJSON(book).dump()));
        QVERIFY(back);
        QVERIFY(*back == book);
        // The year comes back as a 64-bit integer equal to 1967, not as a float.
        QCOMPARE(back->publicationYear, std::optional<std::int64_t>(1967));
    }

    void strictReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        const QByteArray base = R"("title":"T","authors":[],"isbn":"1","tags":[])";
        // with() appends further keys to a record that is readable on its own, so each such row
        // tests only the keys it adds.
        auto with = [&](const char *more) { return "{" + base + "," + more + "}"; };
        QTest::newRow("minimal") << "{" + base + "}" << true;
        QTest::newRow("keys in any order")
            << QByteArray(R"({"tags":[],"isbn":"1","authors":[],"title":"T"})") << true;
        // Keys may come in any order and unknown keys with any value are skipped. A null optional
        // key reads as absent.
        QTest::newRow("unknown keys ignored") << with(R"("colour":{"a":[1]})") << true;
        QTest::newRow("null optionals")
            << with(R"("subtitle":null,"publicationYear":null,"note":null)") << true;
        // A required key that is missing, null or of the wrong type makes the whole record
        // unreadable. Each entry in authors must be an object with a string familyName.
        QTest::newRow("no tags") << QByteArray(R"({"title":"T","authors":[],"isbn":"1"})") << false;
        QTest::newRow("no title") << QByteArray(R"({"authors":[],"isbn":"1","tags":[]})") << false;
        QTest::newRow("null title")
            << QByteArray(R"({"title":null,"authors":[],"isbn":"1","tags":[]})") << false;
        QTest::newRow("number isbn")
            << QByteArray(R"({"title":"T","authors":[],"isbn":1,"tags":[]})") << false;
        QTest::newRow("authors object")
            << QByteArray(R"({"title":"T","authors":{},"isbn":"1","tags":[]})") << false;
        QTest::newRow("author without family")
            << QByteArray(R"({"title":"T","authors":[{"givenName":"A"}],"isbn":"1","tags":[]})")
            << false;
        QTest::newRow("author null family") << QByteArray(
            R"({"title":"T","authors":[{"givenName":"A","familyName":null}],"isbn":"1","tags":[]})")
                                            << false;
        QTest::newRow("author as string")
            << QByteArray(R"({"title":"T","authors":["A B"],"isbn":"1","tags":[]})") << false;
        QTest::newRow("number tag")
            << QByteArray(R"({"title":"T","authors":[],"isbn":"1","tags":["a",2]})") << false;
        QTest::newRow("number subtitle") << with(R"("subtitle":5)") << false;
        // The year must be an integer that fits in 64 bits, so 1967.0, "1967" and 2^64 - 1 are all
        // rejected.
        QTest::newRow("float year") << with(R"("publicationYear":1967.0)") << false;
        QTest::newRow("text year") << with(R"("publicationYear":"1967")") << false;
        QTest::newRow("year beyond 64 bits")
            << with(R"("publicationYear":18446744073709551615)") << false;
        QTest::newRow("number pages") << with(R"("numberOfPages":398)") << false;
        QTest::newRow("array") << QByteArray("[]") << false;
        // For a key given twice, only the last value counts, whether that makes the record
        // readable or not.
        QTest::newRow("bad key given again good") << with(R"("title":5,"title":"T")") << true;
        QTest::newRow("good key given again bad") << with(R"("note":"n","note":5)") << false;
        QTest::newRow("bad authors given again empty")
            << with(R"("authors":[5],"authors":[])") << true;
    }
    void strictReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QCOMPARE(read(text.constData()).has_value(), readable);
        // Straight from the text, as the lookup cache reads it.
        JSONReader reader(text);
        QCOMPARE(BookJSON::readBook(reader).has_value(), readable);
        // Both readers must agree on every row, and reader.finished() must hold after a success or
        // a failure alike.
        QVERIFY(reader.finished());
    }

    void nullOptionalReadsAsAbsent()
    {
        const auto book = read(
            R"({"title":"T","subtitle":null,"authors":[],"publicationYear":-44,"isbn":"1","tags":[]})");
        QVERIFY(book);
        QVERIFY(!book->subtitle);
        // Negative years are kept, so -44 reads back as -44.
        QCOMPARE(book->publicationYear, std::optional<std::int64_t>(-44));
    }

    void equalityUnderCanonicalEquivalence()
    {
        BookMetadata composed = fullRecord();
        BookMetadata decomposed = composed;
        // The decomposed copy spells ü as u plus a combining diaeresis and é as e plus a combining
        // acute. == still holds, and qHash agrees, so a QSet keeps one author.
        decomposed.subtitle = u"Eine Einfu\u0308hrung"_qs;
        decomposed.authors[0].familyName = u"He\u0301idegger"_qs;
        composed.authors[0].familyName = u"H\u00e9idegger"_qs;
        decomposed.tags[0] = u"Philosophie"_qs.normalized(QString::NormalizationForm_D);
        QVERIFY(composed == decomposed);
        QCOMPARE(qHash(composed.authors[0]), qHash(decomposed.authors[0]));
        QCOMPARE(QSet<AuthorName>({composed.authors[0], decomposed.authors[0]}).size(), 1);
    }

    void inequality()
    {
        const BookMetadata book = fullRecord();
        auto differs = [&](auto change) {
            BookMetadata other = book;
            change(other);
            return !(book == other);
        };
        // Each of these changes makes the two books differ: author order, the split between given
        // and family name, an absent versus an empty note, a missing year or tag, and letter case.
        QVERIFY(differs([](BookMetadata &b) { std::swap(b.authors[0], b.authors[1]); }));
        QVERIFY(differs([](BookMetadata &b) { b.authors[0] = {u"Heidegger"_qs, u"Martin"_qs}; }));
        QVERIFY(differs([](BookMetadata &b) { b.note = std::nullopt; }));
        QVERIFY(differs([](BookMetadata &b) { b.note = QString(); }));
        QVERIFY(differs([](BookMetadata &b) { b.publicationYear = std::nullopt; }));
        QVERIFY(differs([](BookMetadata &b) { b.tags.removeLast(); }));
        QVERIFY(differs([](BookMetadata &b) { b.title = b.title.toUpper(); }));
    }
};

QTEST_GUILESS_MAIN(TestBookMetadata)
#include "tst_bookmetadata.moc"
