#pragma once

#include <QString>

#include <functional>

// The text without the characters that match trim at either end.
QString trimmedWhere(const QString &text, const std::function<bool(QChar)> &trim);

// A blank is a tab or a space separator (Unicode Zs); line breaks are not.
bool isBlank(QChar c);
// The text without blanks at either end; unlike QString::trimmed() it keeps
// line breaks, U+0085 and U+2028.
QString trimmedBlanks(const QString &text);
