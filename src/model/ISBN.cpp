/*
 * Cleans, validates and converts ISBN-10 and ISBN-13 numbers, and finds the registration group of
 * a 13-digit one to explain a failed lookup. regionHint chains the rest together. normalized,
 * built on clean and the check-digit rules, gives an ISBN-13, and registrationGroup finds its
 * group. When that group is not a covered one, areaPhrase names the language area from the 978 or
 * 979 table. The tables are built once, on first use.
 */
#include "ISBN.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace ISBN {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int digitValue(QChar c)
{
    // Only meaningful for ASCII digits; callers test isAsciiDigit first or pass digit-only text.
    return c.unicode() - u'0';
}

bool allAsciiDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

QChar ean13CheckDigit(const QString &twelveDigits)
{
    int sum = 0;
    for (qsizetype i = 0; i < 12; ++i)
        sum += digitValue(twelveDigits[i]) * (i % 2 == 0 ? 1 : 3);
    // Weights alternate 1, 3 from the first digit, and the final % 10 turns a sum ending in 0 into
    // check digit 0. For 978030640615 the sum is 93, giving 7.
    return QChar(u'0' + (10 - sum % 10) % 10);
}

// Registration groups whose books the catalogues cover well.
const QSet<QString> &coveredGroups()
{
    static const QSet<QString> groups {u"0"_qs, u"1"_qs, u"2"_qs,  u"3"_qs,
                                       u"4"_qs, u"8"_qs, u"10"_qs, u"84"_qs};
    return groups;
}

// The language areas are English source texts, translated where they are shown.
const QHash<QString, const char *> &languages978()
{
    static const QHash<QString, const char *> table {
        {u"5"_qs, QT_TRANSLATE_NOOP("ISBN", "Russian")},
        {u"7"_qs, QT_TRANSLATE_NOOP("ISBN", "Chinese")},
        {u"80"_qs, QT_TRANSLATE_NOOP("ISBN", "Czech and Slovak")},
        {u"82"_qs, QT_TRANSLATE_NOOP("ISBN", "Norwegian")},
        {u"83"_qs, QT_TRANSLATE_NOOP("ISBN", "Polish")},
        {u"85"_qs, QT_TRANSLATE_NOOP("ISBN", "Brazilian Portuguese")},
        {u"87"_qs, QT_TRANSLATE_NOOP("ISBN", "Danish")},
        {u"88"_qs, QT_TRANSLATE_NOOP("ISBN", "Italian")},
        {u"89"_qs, QT_TRANSLATE_NOOP("ISBN", "Korean")},
        {u"90"_qs, QT_TRANSLATE_NOOP("ISBN", "Dutch")},
        {u"91"_qs, QT_TRANSLATE_NOOP("ISBN", "Swedish")},
        {u"94"_qs, QT_TRANSLATE_NOOP("ISBN", "Dutch")},
        {u"951"_qs, QT_TRANSLATE_NOOP("ISBN", "Finnish")},
        {u"952"_qs, QT_TRANSLATE_NOOP("ISBN", "Finnish")},
        {u"954"_qs, QT_TRANSLATE_NOOP("ISBN", "Bulgarian")},
        {u"957"_qs, QT_TRANSLATE_NOOP("ISBN", "Chinese (Taiwan)")},
        {u"960"_qs, QT_TRANSLATE_NOOP("ISBN", "Greek")},
        {u"962"_qs, QT_TRANSLATE_NOOP("ISBN", "Chinese (Hong Kong)")},
        {u"963"_qs, QT_TRANSLATE_NOOP("ISBN", "Hungarian")},
        {u"965"_qs, QT_TRANSLATE_NOOP("ISBN", "Hebrew")},
        {u"966"_qs, QT_TRANSLATE_NOOP("ISBN", "Ukrainian")},
        {u"972"_qs, QT_TRANSLATE_NOOP("ISBN", "Portuguese")},
        {u"973"_qs, QT_TRANSLATE_NOOP("ISBN", "Romanian")},
        {u"974"_qs, QT_TRANSLATE_NOOP("ISBN", "Thai")},
        {u"975"_qs, QT_TRANSLATE_NOOP("ISBN", "Turkish")},
        {u"986"_qs, QT_TRANSLATE_NOOP("ISBN", "Chinese (Taiwan)")},
        {u"989"_qs, QT_TRANSLATE_NOOP("ISBN", "Portuguese")},
    };
    return table;
}

const QHash<QString, const char *> &languages979()
{
    static const QHash<QString, const char *> table {
        {u"11"_qs, QT_TRANSLATE_NOOP("ISBN", "Korean")},
        {u"12"_qs, QT_TRANSLATE_NOOP("ISBN", "Italian")},
    };
    return table;
}

std::optional<QString> group978(QStringView rest)
{
    // rest is the digits after "978", and the first of them set the group's length. 6 takes three
    // digits and 8 takes two. 9 followed by 0–4 takes two, 9 followed by 5–8 takes three, and 99
    // has no group. Any other first digit is a one-digit group; e.g. "951…" gives "951".
    const QChar d = rest[0];
    if (d == u'6')
        return rest.left(3).toString();
    if (d == u'8')
        return rest.left(2).toString();
    if (d == u'9') {
        const int e = digitValue(rest[1]);
        if (e <= 4)
            return rest.left(2).toString();
        if (e <= 8)
            return rest.left(3).toString();
        return std::nullopt;
    }
    return rest.left(1).toString();
}

std::optional<QString> group979(QStringView rest)
{
    // A 979 number starting with 8 is group "8"; otherwise only the table's two-digit groups are
    // recognized.
    if (rest.startsWith(u'8'))
        return u"8"_qs;
    for (const QString &key : languages979().keys()) {
        if (rest.startsWith(key))
            return key;
    }
    return std::nullopt;
}

QString areaPhrase(const QString &isbn13, const QString &group)
{
    const auto &table = isbn13.startsWith(u"979") ? languages979() : languages978();
    const auto it = table.constFind(group);
    // Groups absent from the table get a general phrase instead of a language name.
    if (it == table.constEnd())
        return QCoreApplication::translate(
            "ISBN",
            "a region outside the English-, Japanese-, German-, French- and "
            "Spanish-language areas");
    const QString language = QCoreApplication::translate("ISBN", it.value());
    return QCoreApplication::translate("ISBN", "the %1-language area").arg(language);
}

} // namespace

std::optional<QString> clean(const QString &text)
{
    QString kept;
    kept.reserve(13);
    // Uppercasing lets a lowercase x count. Every character other than a digit or X, such as
    // hyphens and spaces, is dropped, so "0-306-40615-2" cleans to "0306406152".
    for (const QChar c : text.toUpper()) {
        if (isAsciiDigit(c) || c == u'X') {
            // Stops as soon as a fourteenth kept character appears.
            if (kept.size() == 13)
                return std::nullopt; // too long already
            kept.append(c);
        }
    }
    // An ISBN-10 may hold X only as its check character, and an ISBN-13 may hold none.
    if (kept.size() == 10 && !kept.left(9).contains(u'X'))
        return kept;
    if (kept.size() == 13 && !kept.contains(u'X'))
        return kept;
    return std::nullopt;
}

std::optional<QString> normalized(const QString &text)
{
    const std::optional<QString> cleaned = clean(text);
    if (!cleaned)
        return std::nullopt;
    if (cleaned->size() == 13)
        return isValidEAN13(*cleaned) ? cleaned : std::nullopt;
    // ISBN-10 weights run 10 down to 1 with X worth 10, and the sum must divide by 11. 0306406152
    // sums to 132, so it becomes 978 + 030640615 + the recomputed EAN check digit: 9780306406157.
    int sum = 0;
    for (qsizetype i = 0; i < 10; ++i) {
        const QChar c = (*cleaned)[i];
        sum += (c == u'X' ? 10 : digitValue(c)) * int(10 - i);
    }
    if (sum % 11 != 0)
        return std::nullopt;
    const QString twelve = u"978"_qs + cleaned->left(9);
    return twelve + ean13CheckDigit(twelve);
}

std::optional<QString> isbn10(const QString &isbn13)
{
    if (isbn13.size() != 13 || !isbn13.startsWith(u"978"))
        return std::nullopt;
    const QString nine = isbn13.mid(3, 9);
    // The check character is recomputed from digits 4–12 with weights 10 down to 2. 9780306406157
    // sums to 130, and 130 % 11 = 9, so the check is 2. A remainder of 0 gives check 0, and a
    // check of 10 is written X.
    int sum = 0;
    int weight = 10;
    for (const QChar c : nine) {
        if (isAsciiDigit(c))
            sum += digitValue(c) * weight;
        // The weight drops even for a skipped non-digit, so positions stay aligned.
        --weight;
    }
    const int check = (11 - sum % 11) % 11;
    return nine + (check == 10 ? QChar(u'X') : QChar(u'0' + check));
}

bool isValidEAN13(const QString &text)
{
    int count = 0;
    int sum = 0;
    // Non-digits are skipped, so hyphenated text validates; weights follow the digits' own
    // positions.
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            continue;
        if (++count > 13)
            return false;
        sum += digitValue(c) * (count % 2 == 1 ? 1 : 3);
    }
    return count == 13 && sum % 10 == 0;
}

std::optional<QString> registrationGroup(const QString &isbn13)
{
    // Requires exactly 13 ASCII digits; a prefix other than 978 or 979 has no group.
    if (isbn13.size() != 13 || !allAsciiDigits(isbn13))
        return std::nullopt;
    const QStringView prefix = QStringView(isbn13).left(3);
    const QStringView rest = QStringView(isbn13).mid(3);
    if (prefix == u"979")
        return group979(rest);
    if (prefix == u"978")
        return group978(rest);
    return std::nullopt;
}

std::optional<QString> regionHint(const QString &text)
{
    const std::optional<QString> isbn13 = normalized(text);
    if (!isbn13)
        return std::nullopt;
    const std::optional<QString> group = registrationGroup(*isbn13);
    // Nothing is explained for invalid numbers, unknown groups or groups the catalogues cover
    // well.
    if (!group || coveredGroups().contains(*group))
        return std::nullopt;
    return QCoreApplication::translate(
               "ISBN",
               "No match found. This ISBN is from %1, and Varnelo's catalogues cover "
               "English, Japanese, German, French and Spanish books best.")
        .arg(areaPhrase(*isbn13, *group));
}

} // namespace ISBN
