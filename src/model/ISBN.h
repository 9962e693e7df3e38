#pragma once

#include <QString>

#include <optional>

// The system's rules for book numbers. Pure functions, safe on any thread.
namespace ISBN {

// Text to an ISBN candidate: 10 characters (the last may be "X") or 13 digits.
std::optional<QString> clean(const QString &text);
// Any text to a validated ISBN-13 (cleaned first).
std::optional<QString> normalized(const QString &text);
// "978…" ISBN-13 to its ISBN-10; the ISBN-13's own check digit is not tested.
std::optional<QString> isbn10(const QString &isbn13);
// True when the text's decimal digits are 13 with a valid EAN-13 check digit.
bool isValidEAN13(const QString &text);
// The registration group of a 13-digit ISBN, e.g. "4", "84", "951".
std::optional<QString> registrationGroup(const QString &isbn13);
// The explanation for a book from a group the catalogues do not cover well.
std::optional<QString> regionHint(const QString &text);

} // namespace ISBN
