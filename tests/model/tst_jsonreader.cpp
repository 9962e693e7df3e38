/*
 * Checks JSONReader against nlohmann-json as the reference. For many well-formed and malformed
 * texts, reading one whole value must succeed exactly when json::accept does. Strings and numbers
 * read singly must equal what json::parse gives. A million-deep nesting must be read without
 * failing. A walk through one object shows the order of calls a caller makes: enterObject or
 * enterArray, then nextKey or nextElement before each member, a read or skip of that member, and a
 * false nextKey or nextElement that leaves the container.
 */
#include "model/JSONReader.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

json parsed(const QByteArray &text)
{
    // The null callback keeps every value, and false makes json::parse return a discarded value
    // instead of throwing on bad text.
    return json::parse(text.begin(), text.end(), nullptr, false);
}

// The whole text read as one value, the way the files are read.
bool readsWhole(const QByteArray &text)
{
    // finished() after skipValue is what rejects text after the value, so "[] x" fails here as
    // json::accept fails it.
    JSONReader reader(text);
    reader.skipValue();
    return reader.finished();
}

} // namespace

// The reader stands in for nlohmann-json's parser where files are read
// without a tree, so it must take and give exactly what that parser does.
class JSONReaderTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest feeds the rows each _data slot adds to the slot of the same name, where QFETCH reads
    // them.
    void takesWhatNlohmannTakes_data();
    void takesWhatNlohmannTakes();
    void deepNestingNeedsNoStack();
    void valuesAsNlohmannReadsThem_data();
    void valuesAsNlohmannReadsThem();
    void containersMemberByMember();
};

void JSONReaderTest::takesWhatNlohmannTakes_data()
{
    QTest::addColumn<QByteArray>("text");
    // Valid and invalid texts are mixed with no expected column, because each row's answer comes
    // from json::accept at run time.
    const char *const texts[] = {"",
                                 " ",
                                 "[]",
                                 " [ ] \n\t\r",
                                 "[1,]",
                                 "[,1]",
                                 "[1 2]",
                                 "[1,,2]",
                                 "[",
                                 "]",
                                 "{}",
                                 "{,}",
                                 R"({"a":1,})",
                                 R"({"a" 1})",
                                 R"({"a":})",
                                 R"({"a":1 "b":2})",
                                 R"({1:2})",
                                 R"({"a":1}})",
                                 "0",
                                 "01",
                                 "-0",
                                 "-",
                                 "1.",
                                 ".5",
                                 "1e",
                                 "1e+",
                                 "1E-2",
                                 "+1",
                                 "-01",
                                 "1.5e300",
                                 "true",
                                 "tru",
                                 "false",
                                 "falsey",
                                 "null",
                                 "nullx",
                                 "nul",
                                 "[true,false,null]",
                                 R"("\u00e9")",
                                 R"("\ud834\udd1e")",
                                 R"("\ud834")",
                                 R"("\udd1e")",
                                 R"("\ud834\u0041")",
                                 R"("\x")",
                                 R"("\u12")",
                                 R"("\u12G4")",
                                 R"("\/\b\f\n\r\t\"\\")",
                                 R"("\u0000")",
                                 "\"a\tb\"",
                                 "\"\x7f\"",
                                 "\"\xc3\xa9\"",
                                 "\"\xc0\xaf\"",
                                 "\"\xed\xa0\x80\"",
                                 "\"\xf4\x90\x80\x80\"",
                                 "\"\xf0\x9d\x84\x9e\"",
                                 "\"\xe2\x82\"",
                                 "\"unclosed",
                                 "\xef\xbb\xbf[]",
                                 "\xef\xbb[]",
                                 "\xef",
                                 "[] x",
                                 "[1] \n",
                                 R"([{"a":[{"b":{}}],"c":"d"},[[]],-1.5E+2])"};
    // Percent-encoding turns control bytes, quotes and raw UTF-8 into printable row names, and
    // distinct texts get distinct names.
    for (const char *text : texts)
        QTest::addRow("%s", QByteArray(text).toPercentEncoding().constData()) << QByteArray(text);
    // Whatever nlohmann decides for numbers a double cannot hold, the reader must decide the same,
    // in arrays, objects and at top level.
    QTest::newRow("integer beyond a double") << "[" + QByteArray(400, '9') + "]";
    QTest::newRow("float beyond a double") << QByteArray(R"({"a":[1e400]})");
    QTest::newRow("negative float beyond a double") << QByteArray("-1e400");
    // The explicit lengths keep the embedded NUL bytes; built from a bare literal, the QByteArray
    // would stop at the first NUL.
    QTest::newRow("NUL inside a string") << QByteArray("\"a\0b\"", 5);
    QTest::newRow("NUL after the value") << QByteArray("[] \0", 4);
    QTest::newRow("text after a NUL") << QByteArray("[]\0x", 4);
    QTest::newRow("NUL within an array") << QByteArray("[1,\0]", 5);
}

void JSONReaderTest::takesWhatNlohmannTakes()
{
    QFETCH(QByteArray, text);
    QCOMPARE(readsWhole(text), json::accept(text.begin(), text.end()));
}

void JSONReaderTest::deepNestingNeedsNoStack()
{
    // At 1'000'000 levels the text is 2'000'000 bytes, and the reader is expected to go through it
    // without failing.
    constexpr int depth = 1'000'000;
    const QByteArray nested = QByteArray(depth, '[') + QByteArray(depth, ']');
    QVERIFY(readsWhole(nested));
    // chopped(1) drops one closing bracket, so one array stays open and the whole read must fail.
    QVERIFY(!readsWhole(nested.chopped(1)));
    // Each object level is a key followed by the next level, ending in 1 and a million closing
    // braces.
    QVERIFY(readsWhole(QByteArray("{\"a\":").repeated(depth) + "1" + QByteArray(depth, '}')));
}

void JSONReaderTest::valuesAsNlohmannReadsThem_data()
{
    QTest::addColumn<QByteArray>("text");
    // The integers sit at 64-bit edges: 18446744073709551615 is the largest uint64 and
    // 18446744073709551616 one past it; 9223372036854775807 and -9223372036854775808 are the int64
    // limits and -9223372036854775809 one below. Values past an edge must come back in whatever
    // type nlohmann picks.
    const char *const texts[] = {R"("plain")",
                                 R"("with \"escapes\" \\ \/ \n")",
                                 R"("\u00e9\u6f22\ud834\udd1e")",
                                 R"("\u0000 and NUL")",
                                 "\"\xc3\xa9 raw\"",
                                 R"("")",
                                 "0",
                                 "-0",
                                 "42",
                                 "-42",
                                 "18446744073709551615",
                                 "18446744073709551616",
                                 "9223372036854775807",
                                 "-9223372036854775808",
                                 "-9223372036854775809",
                                 "1.5",
                                 "-1.25e-3",
                                 "1e-400",
                                 "4.9e-324",
                                 "725846400.123",
                                 "12345678901234567890123"};
    for (const char *text : texts)
        QTest::addRow("%s", QByteArray(text).toPercentEncoding().constData()) << QByteArray(text);
}

void JSONReaderTest::valuesAsNlohmannReadsThem()
{
    QFETCH(QByteArray, text);
    const json expected = parsed(text);
    JSONReader reader(text);
    // The kind to read is taken from nlohmann's result: strings go through readString, and every
    // other row is a number.
    if (expected.is_string()) {
        QString read;
        QVERIFY(reader.readString(read));
        QCOMPARE(read, QString::fromStdString(expected.get<std::string>()));
    } else {
        using Type = JSONReader::Number::Type;
        JSONReader::Number number;
        QVERIFY(reader.readNumber(number));
        // nlohmann reports unsigned values as integers too, so Type::integer matches
        // integer-and-not-unsigned; for example "42" must be unsignedInteger, "-42" integer, and
        // "18446744073709551616" neither.
        QCOMPARE(number.type == Type::unsignedInteger, expected.is_number_unsigned());
        QCOMPARE(number.type == Type::integer,
                 expected.is_number_integer() && !expected.is_number_unsigned());
        if (number.type == Type::unsignedInteger)
            QCOMPARE(number.unsignedValue, expected.get<std::uint64_t>());
        else if (number.type == Type::integer)
            QCOMPARE(number.integerValue, expected.get<std::int64_t>());
        else
            QCOMPARE(number.floatValue, expected.get<double>());
    }
    // One read must consume the whole value, leaving nothing before the end.
    QVERIFY(reader.finished());
}

// Keys and elements in order; a value of another kind is left unread.
void JSONReaderTest::containersMemberByMember()
{
    JSONReader reader(R"({"a":[1,"x"],"b\n":{},"c":null})");
    QByteArrayView key;
    QVERIFY(reader.enterObject());
    QVERIFY(reader.nextKey(key));
    QCOMPARE(key.toByteArray(), "a");
    QString text;
    // A read of the wrong kind returns false and leaves the array unread, as the following
    // enterArray shows.
    QVERIFY(!reader.readString(text));
    QVERIFY(reader.enterArray());
    QVERIFY(reader.nextElement());
    // Likewise, enterObject on the number 1 fails without consuming it, so readNumber still finds
    // it.
    QVERIFY(!reader.enterObject());
    JSONReader::Number number;
    QVERIFY(reader.readNumber(number));
    QVERIFY(reader.nextElement());
    QVERIFY(reader.readString(text));
    QCOMPARE(text, QStringLiteral("x"));
    // The false nextElement after the last element also leaves the array, so the next call reads
    // the object's next key.
    QVERIFY(!reader.nextElement());
    QVERIFY(reader.nextKey(key));
    // The JSON text holds a backslash and n, yet the key compares equal to a newline byte, so keys
    // come back with escapes decoded.
    QCOMPARE(key.toByteArray(), "b\n");
    // skipValue passes over the whole empty object.
    reader.skipValue();
    QVERIFY(reader.nextKey(key));
    // peek reports the kind of the next value without consuming it, so skipValue can still take
    // the null.
    QCOMPARE(reader.peek(), JSONReader::Kind::null);
    reader.skipValue();
    QVERIFY(!reader.nextKey(key));
    QVERIFY(reader.finished());
    QVERIFY(!reader.failed());
}

QTEST_GUILESS_MAIN(JSONReaderTest)
#include "tst_jsonreader.moc"
