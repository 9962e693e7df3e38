/*
 * Data-driven tests for BarcodeReader. isbn() turns a text into a 13-digit book number or nothing,
 * and scan() sorts a list of observations, each a text with its symbology, into ISBNs and other
 * payloads. The small helpers build one observation per symbology, so each row reads as the codes
 * a frame might yield.
 */
#include "camera/BarcodeReader.h"

#include <QtTest>

using BarcodeReader::Observation;
using BarcodeReader::Scan;
using BarcodeReader::Symbology;

// Declaring the vector as a metatype lets it be used as a QTest data column.
Q_DECLARE_METATYPE(std::vector<Observation>)

namespace {

Observation ean13(const QString &text)
{
    return {text, Symbology::EAN13};
}

Observation qr(const QString &text)
{
    return {text, Symbology::QR};
}

Observation code128(const QString &text)
{
    return {text, Symbology::Code128};
}

} // namespace

class BarcodeReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void isbnTest_data();
    void isbnTest();
    void scan_data();
    void scan();
};

void BarcodeReaderTest::isbnTest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // null: not an ISBN

    // Accepted texts start with 978, or with 979 other than 9790, and may carry surrounding blanks
    // and line breaks, which are trimmed.
    QTest::newRow("plain 978") << "9780306406157"
                               << "9780306406157";
    QTest::newRow("trimmed blanks and line break") << " 9780306406157\n"
                                                   << "9780306406157";
    QTest::newRow("trimmed CRLF") << "9780306406157\r\n"
                                  << "9780306406157";
    QTest::newRow("979 book") << "9791032305690"
                              << "9791032305690";
    QTest::newRow("9790 sheet music") << "9790260000438" << QString();
    // The EAN-13 weights 1 and 3 over 978030640615 sum to 93, so the check digit is 10 - 3 = 7,
    // and a final 8 is rejected.
    QTest::newRow("bad check digit") << "9780306406158" << QString();
    QTest::newRow("product EAN-13") << "4006381333931" << QString();
    QTest::newRow("hyphenated") << "978-0-306-40615-7" << QString();
    QTest::newRow("ISBN-10") << "0306406152" << QString();
    // Anything besides plain ASCII digits is rejected, as are digits split by a line break inside
    // the text.
    QTest::newRow("combining mark") << QString::fromUtf16(u"9780306406157\u0301") << QString();
    QTest::newRow("full-width digits") << QString::fromUtf16(u"\uFF19780306406157") << QString();
    QTest::newRow("CRLF inside") << "978030640\r\n6157" << QString();
    QTest::newRow("empty") << "" << QString();
}

void BarcodeReaderTest::isbnTest()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const auto result = BarcodeReader::isbn(text);
    // A null expected value means isbn() must return no value, and values are compared only when
    // one is returned.
    QCOMPARE(result.has_value(), !expected.isNull());
    if (result)
        QCOMPARE(*result, expected);
}

void BarcodeReaderTest::scan_data()
{
    QTest::addColumn<std::vector<Observation>>("observations");
    QTest::addColumn<QStringList>("isbns");
    QTest::addColumn<QStringList>("others");

    QTest::newRow("nothing") << std::vector<Observation> {} << QStringList() << QStringList();
    // An ISBN is recognised in any symbology, QR included, and is reported trimmed.
    QTest::newRow("trimmed ISBN") << std::vector {ean13(" 9780306406157\n")}
                                  << QStringList {"9780306406157"} << QStringList();
    // Duplicates are compared after trimming, so the QR with a trailing blank adds nothing.
    QTest::newRow("same ISBN twice") << std::vector {ean13("9780306406157"), qr("9780306406157 ")}
                                     << QStringList {"9780306406157"} << QStringList();
    QTest::newRow("two ISBNs in order")
        << std::vector {ean13("9791032305690"), ean13("9780306406157")}
        << QStringList {"9791032305690", "9780306406157"} << QStringList();
    // A 13-digit EAN-13 that fails the check digit is dropped entirely, while valid non-book
    // EAN-13s, 9790 included, are kept as other payloads.
    QTest::newRow("EAN-13 misread dropped")
        << std::vector {ean13("9780306406158")} << QStringList() << QStringList();
    QTest::newRow("non-book EAN-13s are others")
        << std::vector {ean13("4006381333931"), ean13("9790260000438")} << QStringList()
        << QStringList {"4006381333931", "9790260000438"};
    QTest::newRow("QR with ISBN text")
        << std::vector {qr("9780306406157")} << QStringList {"9780306406157"} << QStringList();
    // Non-ISBN payloads keep their exact text, and only identical strings are merged, in
    // first-seen order.
    QTest::newRow("QR payloads kept untrimmed and distinct")
        << std::vector {qr("hello "), qr("hello"), qr("hello ")} << QStringList()
        << QStringList {"hello ", "hello"};
    // The same texts count as other payloads under Code 128 but are dropped under EAN-13.
    QTest::newRow("hyphenated and ISBN-10 as Code 128")
        << std::vector {code128("978-0-306-40615-7"), code128("0306406152")} << QStringList()
        << QStringList {"978-0-306-40615-7", "0306406152"};
    QTest::newRow("hyphenated and ISBN-10 as EAN-13")
        << std::vector {ean13("978-0-306-40615-7"), ean13("0306406152")} << QStringList()
        << QStringList();
    // Payloads that are blank, empty or null yield nothing in either list.
    QTest::newRow("blanks and empty payloads")
        << std::vector {qr("  \t "), Observation {QString(), Symbology::QR}, qr("")}
        << QStringList() << QStringList();
    QTest::newRow("book and QR") << std::vector {qr("https://example.org"), ean13("9780306406157")}
                                 << QStringList {"9780306406157"}
                                 << QStringList {"https://example.org"};
}

void BarcodeReaderTest::scan()
{
    QFETCH(std::vector<Observation>, observations);
    QFETCH(QStringList, isbns);
    QFETCH(QStringList, others);
    const Scan result = BarcodeReader::scan(observations);
    QCOMPARE(result.isbns, isbns);
    QCOMPARE(result.others, others);
}

// No application object is created, since these tests only call the reader's functions.
QTEST_APPLESS_MAIN(BarcodeReaderTest)
#include "tst_barcodereader.moc"
