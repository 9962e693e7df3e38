#include "BarcodeReader.h"

#include "model/ISBN.h"

#include <algorithm>

namespace BarcodeReader {

namespace {

bool isThirteenDigits(const QString &text)
{
    return text.size() == 13
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// An EAN-13 symbol carries exactly 13 digits; anything else reported as one,
// or a wrong check digit, is a misread.
bool isSoundEAN13(const QString &trimmed)
{
    return isThirteenDigits(trimmed) && ISBN::isValidEAN13(trimmed);
}

} // namespace

std::optional<QString> isbn(const QString &text)
{
    // trimmed() strips the Unicode white space and line breaks, which is the
    // trimming wanted here.
    const QString trimmed = text.trimmed();
    if (!isThirteenDigits(trimmed))
        return std::nullopt;
    const bool bookPrefix =
        trimmed.startsWith(u"978") || (trimmed.startsWith(u"979") && !trimmed.startsWith(u"9790"));
    if (!bookPrefix || !ISBN::isValidEAN13(trimmed))
        return std::nullopt;
    return trimmed;
}

Scan scan(const std::vector<Observation> &observations)
{
    Scan result;
    for (const Observation &observation : observations) {
        const QString trimmed = observation.payload.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (const auto number = isbn(trimmed)) {
            if (!result.isbns.contains(*number))
                result.isbns.append(*number);
            continue;
        }
        if (observation.symbology == Symbology::EAN13 && !isSoundEAN13(trimmed))
            continue;
        if (!result.others.contains(observation.payload))
            result.others.append(observation.payload);
    }
    return result;
}

} // namespace BarcodeReader
