/*
 * Trims a predicate's matches from both ends by moving two indices inward.
 */
#include "Blanks.h"

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedWhere(const QString &text, const std::function<bool(QChar)> &trim)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trim(text[begin]))
        ++begin;
    // end stops at begin, so a text made only of blanks gives an empty string.
    while (end > begin && trim(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString trimmedBlanks(const QString &text)
{
    return trimmedWhere(text, isBlank);
}
