#pragma once

#include "model/BookMetadata.h"

#include <QString>

namespace ExportService {

// Drops what XML 1.0 cannot carry: C0 controls other than tab, line feed and
// carriage return, the noncharacters U+FFFE and U+FFFF and unpaired surrogates.
QString removingInvalidXMLCharacters(const QString &text);

// Element content and attribute values: the characters above removed, then
// "&", "<", ">" and the double quotation mark written as entity references.
QString xmlEscaped(const QString &text);

} // namespace ExportService

// Small pieces shared by the bibliographic writers.
namespace ExportText {

// "Family, Given", or the family name alone when the given name is empty.
QString authorText(const AuthorName &author);

// True for an author written in a format's corporate or literal form.
inline bool isCorporate(const AuthorName &author)
{
    return author.givenName.isEmpty();
}

QString decimal(std::int64_t number);

// The text without unpaired surrogates and without the BMP characters for
// which dropped is true; surrogate pairs always stay.
QString removing(const QString &text, bool (*dropped)(char16_t));

// Appends one line of an XML document: indent spaces, the text, a line feed.
void appendLine(QString &out, int indent, QStringView text);

// Appends "<tag>content</tag>" as one line. tag may carry attributes
// ("namePart type=\"family\""); the end tag takes the name before the first
// space. content goes in as given: escape it first.
void appendElement(QString &out, int indent, QLatin1String tag, QStringView content);

inline constexpr QLatin1String xmlDeclaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

} // namespace ExportText
