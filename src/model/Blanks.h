#pragma once

#include <QString>

// A blank is a tab or a space separator (Unicode Zs); line breaks are not.
bool isBlank(QChar c);
// The text without blanks at either end; unlike QString::trimmed() it keeps
// line breaks, U+0085 and U+2028.
QString trimmedBlanks(const QString &text);
