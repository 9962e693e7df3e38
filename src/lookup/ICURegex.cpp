/*
 * Wraps a compiled ICU pattern for searches over Qt strings. forEachMatch() runs the matcher over
 * a UTF-16 alias of the text under a time limit and hands each match's offsets to a visitor until
 * the visitor returns false. firstGroup(), lastGroup() and removingMatches() are visitors over
 * that loop. A pattern that fails to compile leaves every query with no match.
 */
#include "ICURegex.h"

#include <unicode/regex.h>

#include <limits>

namespace {

// Match engine steps are counted in units of several thousand; this allows a
// few milliseconds per call, far more than any real catalogue text needs.
constexpr int32_t timeLimit = 200;

} // namespace

ICURegex::ICURegex(const char16_t *pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(pattern), 0, status));
    // On a compile error, m_pattern stays empty, and forEachMatch visits nothing.
    if (U_SUCCESS(status))
        m_pattern = std::move(compiled);
}

ICURegex::~ICURegex() = default;

template<typename Visit>
void ICURegex::forEachMatch(const QString &text, int group, Visit visit) const
{
    // ICU lengths are 32-bit, so longer text is treated as having no match.
    if (!m_pattern || text.size() > std::numeric_limits<int32_t>::max())
        return;
    // Read-only alias of the Qt text: both are UTF-16, so offsets carry over.
    const icu::UnicodeString input(false, reinterpret_cast<const char16_t *>(text.utf16()),
                                   int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status))
        return;
    // When the limit is exceeded, find() sets a failure status and the loop ends. The results
    // gathered from earlier matches are kept.
    matcher->setTimeLimit(timeLimit, status);
    while (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status)) {
        const Match match {matcher->start(status), matcher->end(status),
                           matcher->start(group, status), matcher->end(group, status)};
        // The visitor returns false to stop after this match.
        if (U_FAILURE(status) || !visit(match))
            return;
    }
}

std::optional<QString> ICURegex::firstGroup(const QString &text, int group) const
{
    std::optional<QString> found;
    forEachMatch(text, group, [&](const Match &match) {
        // A group that did not take part has start -1 and yields no text.
        if (match.groupStart >= 0)
            found = text.mid(match.groupStart, match.groupEnd - match.groupStart);
        return false;
    });
    return found;
}

std::optional<QString> ICURegex::lastGroup(const QString &text, int group) const
{
    std::optional<QString> found;
    forEachMatch(text, group, [&](const Match &match) {
        // Each match overwrites the previous one, so a last match without the group gives no text
        // even when earlier matches had it.
        found = match.groupStart >= 0
            ? std::optional(text.mid(match.groupStart, match.groupEnd - match.groupStart))
            : std::nullopt;
        return true;
    });
    return found;
}

QString ICURegex::removingMatches(const QString &text) const
{
    QString result;
    qsizetype kept = 0;
    forEachMatch(text, 0, [&](const Match &match) {
        result += QStringView(text).mid(kept, match.start - kept);
        kept = match.end;
        return true;
    });
    // No match, or only empty matches at offset 0, returns the text unchanged. Example: "\s+" on
    // "a  b" gives "ab".
    if (kept == 0)
        return text;
    result += QStringView(text).mid(kept);
    return result;
}
