#pragma once

#include <QString>

#include <unicode/uversion.h>

#include <memory>
#include <optional>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// A compiled ICU regular expression over Qt text. Shareable between threads:
// every call makes its own matcher. Each call has a bounded running time; a
// search that runs out of time counts as finding nothing more.
class ICURegex
{
public:
    explicit ICURegex(const char16_t *pattern);
    ~ICURegex();
    ICURegex(const ICURegex &) = delete;
    ICURegex &operator=(const ICURegex &) = delete;

    // The text of a group in the first match, or absent without a match.
    std::optional<QString> firstGroup(const QString &text, int group) const;
    // The text of a group in the last match, or absent without a match.
    std::optional<QString> lastGroup(const QString &text, int group) const;
    // The text with every match removed.
    QString removingMatches(const QString &text) const;

private:
    struct Match
    {
        qsizetype start;
        qsizetype end;
        qsizetype groupStart;
        qsizetype groupEnd;
    };
    // Calls visit(match) for each match in order while it returns true.
    template<typename Visit>
    void forEachMatch(const QString &text, int group, Visit visit) const;

    std::unique_ptr<icu::RegexPattern> m_pattern;
};
