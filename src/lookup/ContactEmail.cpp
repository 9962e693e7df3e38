#include "ContactEmail.h"

#include "model/BookMetadata.h"

#include <unicode/regex.h>

namespace {

const icu::RegexPattern *addressPattern()
{
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString(u"^[^@\\s,;()<>]+@[^@\\s,;()<>]+\\.[^@\\s,;()<>.]+$"), 0, parseError,
            status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    }();
    return pattern.get();
}

bool matchesPattern(const QString &text)
{
    const icu::RegexPattern *pattern = addressPattern();
    if (!pattern)
        return false;
    const icu::UnicodeString subject(reinterpret_cast<const char16_t *>(text.utf16()),
                                     int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(subject, status));
    if (U_FAILURE(status))
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

// Characters that would break or split the header the address is sent in.
bool breaksHeader(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
        || c.category() == QChar::Separator_Paragraph;
}

} // namespace

ContactEmail::ContactEmail(std::unique_ptr<QSettings> settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_address(m_settings->value(QLatin1String(settingsKey)).toString())
{ }

ContactEmail::~ContactEmail() = default;

ContactEmail &ContactEmail::shared()
{
    static ContactEmail *instance = new ContactEmail(std::make_unique<QSettings>());
    return *instance;
}

bool ContactEmail::needsAddress() const
{
    return !isValidAddress(m_address);
}

bool ContactEmail::save(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!isValidAddress(trimmed))
        return false;
    // Equal texts (under canonical equivalence) notify nobody.
    const bool changed = canonical(trimmed) != canonical(m_address);
    m_address = trimmed;
    if (changed)
        emit addressChanged(m_address);
    m_settings->setValue(QLatin1String(settingsKey), trimmed);
    m_settings->sync();
    return true;
}

bool ContactEmail::isValidAddress(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), breaksHeader) && matchesPattern(text);
}

std::optional<QString> ContactEmail::storedAddress(const QSettings &settings)
{
    const QVariant value = settings.value(QLatin1String(settingsKey));
    if (!value.isValid())
        return std::nullopt;
    const QString text = value.toString();
    if (!isValidAddress(text))
        return std::nullopt;
    return text;
}

std::optional<QString> ContactEmail::storedAddress()
{
    const QSettings settings;
    return storedAddress(settings);
}
