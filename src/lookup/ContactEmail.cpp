/*
 * Keeps the contact address in memory and in settings. The constructor loads it unchecked, save()
 * validates, stores and announces it, and the static storedAddress() reads and validates it afresh
 * without an instance.
 */
#include "ContactEmail.h"

#include "model/BookMetadata.h"

#include "ICURegex.h"

namespace {

bool matchesPattern(const QString &text)
{
    static const ICURegex pattern(uR"(^[^@\s,;()<>]+@[^@\s,;()<>]+\.[^@\s,;()<>.]+$)");
    return pattern.firstGroup(text, 0).has_value();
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
    // The instance is never deleted and lives until the process ends.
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
    // The text is written and synced even when it is unchanged, so a stored form differing only
    // canonically is replaced.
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
    // A missing key gives no address without running the pattern.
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
