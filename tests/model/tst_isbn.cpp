/*
 * Checks the ISBN helpers. clean() pulls the digits and a final X out of free text. normalized()
 * checks the check digit and turns a valid ISBN-10 or EAN-13 into ISBN-13 form, and isbn10()
 * converts back where that is possible. registrationGroup() reads the group after the prefix, and
 * regionHint() words a hint for areas the catalogues cover less well.
 */
#include "model/ISBN.h"

#include <QTest>

class TestISBN : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clean_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: absent
        // Every character other than a digit or X is dropped, so words, hyphens and line breaks
        // vanish, and a lower-case x is upper-cased.
        QTest::newRow("isbn-10 with words") << u"ISBN 0-306-40615-2"_qs << u"0306406152"_qs;
        QTest::newRow("isbn-13 hyphens") << u"978-0-306-40615-7"_qs << u"9780306406157"_qs;
        QTest::newRow("lower-case x") << u"080442957x"_qs << u"080442957X"_qs;
        // X is kept only as the last of ten characters, and in any 13-character text it makes the
        // result absent.
        QTest::newRow("x not last") << u"12X4567890"_qs << QString();
        QTest::newRow("x in 13") << u"978030640615X"_qs << QString();
        // Only 10 or 13 characters are valid, so 12 and 14 digits give nothing.
        QTest::newRow("12 digits") << u"978030640615"_qs << QString();
        QTest::newRow("14 digits") << u"97803064061570"_qs << QString();
        // Full-width digits are not ASCII digits, so they are dropped and nothing is left.
        QTest::newRow("full-width digits dropped") << u"０３０６４０６１５２"_qs << QString();
        QTest::newRow("line breaks dropped") << u"978\n0306\r40615 7"_qs << u"9780306406157"_qs;
    }
    void clean()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ISBN::clean(text).value_or(QString()), expected);
    }

    void normalized_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // An ISBN-10 becomes 978 plus its first nine digits, with a new EAN-13 check digit. For
        // example, 0306406152 gives 9780306406157.
        QTest::newRow("isbn-10") << u"0306406152"_qs << u"9780306406157"_qs;
        QTest::newRow("isbn-10 with X") << u"080442957X"_qs << u"9780804429573"_qs;
        QTest::newRow("bad isbn-10 check") << u"0306406153"_qs << QString();
        QTest::newRow("bad ean-13 check") << u"9780306406158"_qs << QString();
        QTest::newRow("isbn-13 itself") << u"9780306406157"_qs << u"9780306406157"_qs;
        // Any EAN-13 with a correct check digit is accepted, even outside the 978 and 979
        // prefixes.
        QTest::newRow("any valid ean-13") << u"4006381333931"_qs << u"4006381333931"_qs;
    }
    void normalized()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ISBN::normalized(text).value_or(QString()), expected);
    }

    void isbn10_data()
    {
        QTest::addColumn<QString>("isbn13");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digit check") << u"9780306406157"_qs << u"0306406152"_qs;
        // Converting back keeps digits four to twelve and computes an ISBN-10 check digit, which
        // may be X. For example, 9781234560027 gives 123456002X.
        QTest::newRow("X check") << u"9781234560027"_qs << u"123456002X"_qs;
        // Only 978 numbers have an ISBN-10 form, so 979 numbers and wrong lengths give nothing.
        QTest::newRow("979") << u"9791234567896"_qs << QString();
        QTest::newRow("short") << u"978030640615"_qs << QString();
    }
    void isbn10()
    {
        QFETCH(QString, isbn13);
        QFETCH(QString, expected);
        QCOMPARE(ISBN::isbn10(isbn13).value_or(QString()), expected);
    }

    void ean13()
    {
        // isValidEAN13 ignores hyphens but needs exactly 13 digits with a correct check digit.
        QVERIFY(ISBN::isValidEAN13(u"978-0-306-40615-7"_qs));
        QVERIFY(!ISBN::isValidEAN13(u"978030640615"_qs));
        QVERIFY(!ISBN::isValidEAN13(u"97803064061570"_qs));
        QVERIFY(!ISBN::isValidEAN13(u"9780306406158"_qs));
    }

    void regions_data()
    {
        QTest::addColumn<QString>("isbn13");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("area"); // empty: no hint
        const QString outside = u"a region outside the English-, Japanese-, German-, French- and "
                                "Spanish-language areas"_qs;
        // Groups in the covered languages, such as 4 and 84, give a group but no hint.
        QTest::newRow("japan") << u"9784101010014"_qs << u"4"_qs << QString();
        QTest::newRow("russia") << u"9785170902361"_qs << u"5"_qs
                                << u"the Russian-language area"_qs;
        QTest::newRow("spain 84") << u"9788437604947"_qs << u"84"_qs << QString();
        QTest::newRow("italy 88") << u"9788806219345"_qs << u"88"_qs
                                  << u"the Italian-language area"_qs;
        QTest::newRow("finland 951")
            << u"9789510396520"_qs << u"951"_qs << u"the Finnish-language area"_qs;
        // A group with no named area gets the general wording, as here for 650.
        QTest::newRow("three-digit 65x") << u"9786500000009"_qs << u"650"_qs << outside;
        // Neither 978-99 nor 979-10 yields a group, and without a group there is no hint.
        QTest::newRow("978-99") << u"9789999999991"_qs << QString() << QString();
        QTest::newRow("979-8") << u"9798000000007"_qs << u"8"_qs << QString();
        QTest::newRow("979-10") << u"9791000000008"_qs << QString() << QString();
        QTest::newRow("979-11") << u"9791100000007"_qs << u"11"_qs
                                << u"the Korean-language area"_qs;
        // After 979, the same group digits mean other areas: 979-12 is Italian, like 978-88.
        QTest::newRow("979-12") << u"9791200000006"_qs << u"12"_qs
                                << u"the Italian-language area"_qs;
    }
    void regions()
    {
        QFETCH(QString, isbn13);
        QFETCH(QString, group);
        QFETCH(QString, area);
        // Each row's number must itself be valid, so a failure points at the lookup and not at the
        // data.
        QVERIFY2(ISBN::isValidEAN13(isbn13), qPrintable(isbn13));
        QCOMPARE(ISBN::registrationGroup(isbn13).value_or(QString()), group);
        // The expected hint wraps the area into one fixed sentence.
        const QString expected = area.isEmpty() ? QString()
                                                : u"No match found. This ISBN is from "_qs + area
                + u", and Varnelo's catalogues cover English, Japanese, German, French and "
                  "Spanish books best."_qs;
        QCOMPARE(ISBN::regionHint(isbn13).value_or(QString()), expected);
    }

    void hintNormalisesIsbn10()
    {
        // regionHint accepts an ISBN-10 as well and gives the same hint as for its ISBN-13.
        const QString isbn10 = *ISBN::isbn10(u"9785170902361"_qs);
        QVERIFY(ISBN::regionHint(isbn10).value_or(QString()).contains(u"Russian"));
    }
};

QTEST_GUILESS_MAIN(TestISBN)
#include "tst_isbn.moc"
