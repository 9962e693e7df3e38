#include "BookLookupYear.h"

#include "ICURegex.h"

#include <QList>

namespace BookLookup {

std::optional<std::int64_t> year(const QString &text)
{
    static const ICURegex pattern(uR"(\b(1[5-9]\d\d|20\d\d)\b)");
    const std::optional<QString> digits = pattern.firstGroup(text, 1);
    if (!digits)
        return std::nullopt;
    // \d also matches the decimal digits of other scripts, some outside the BMP.
    std::int64_t value = 0;
    for (const char32_t c : digits->toUcs4())
        value = value * 10 + QChar::digitValue(c);
    return value;
}

} // namespace BookLookup
