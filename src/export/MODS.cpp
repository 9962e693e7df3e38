/*
 * Writes MODS 3.4 records with the shared ExportText builders, one mods element per book inside a
 * modsCollection. Every text value passes through xmlEscaped before it is appended. Elements go
 * out in a fixed order: title, names, resource type, genre, origin, extent, subjects, ISBN, URL,
 * note.
 */
#include "export/MODS.h"

#include "export/ExportText.h"

using ExportService::xmlEscaped;
using ExportText::appendElement;
using ExportText::appendLine;

namespace {

void appendName(QString &xml, const AuthorName &author)
{
    // A corporate author gets one namePart; a personal author gets a family and a given namePart.
    // Both carry the role term "author".
    if (ExportText::isCorporate(author)) {
        appendLine(xml, 4, u"<name type=\"corporate\">");
        appendElement(xml, 6, QLatin1String("namePart"), xmlEscaped(author.familyName));
    } else {
        appendLine(xml, 4, u"<name type=\"personal\">");
        appendElement(xml, 6, QLatin1String("namePart type=\"family\""),
                      xmlEscaped(author.familyName));
        appendElement(xml, 6, QLatin1String("namePart type=\"given\""),
                      xmlEscaped(author.givenName));
    }
    appendLine(xml, 6, u"<role><roleTerm type=\"text\">author</roleTerm></role>");
    appendLine(xml, 4, u"</name>");
}

void appendOriginInfo(QString &xml, const BookMetadata &book)
{
    // originInfo is always written, even with no place, publisher or year, because the issuance
    // line is unconditional.
    appendLine(xml, 4, u"<originInfo>");
    if (book.place) {
        appendLine(xml, 6,
                   QLatin1String("<place><placeTerm type=\"text\">") + xmlEscaped(*book.place)
                       + QLatin1String("</placeTerm></place>"));
    }
    if (book.publisher)
        appendElement(xml, 6, QLatin1String("publisher"), xmlEscaped(*book.publisher));
    if (book.publicationYear)
        appendElement(xml, 6, QLatin1String("dateIssued"),
                      ExportText::decimal(*book.publicationYear));
    appendLine(xml, 6, u"<issuance>monographic</issuance>");
    appendLine(xml, 4, u"</originInfo>");
}

} // namespace

QString ExportService::modsRecord(const BookMetadata &book)
{
    QString xml;
    appendLine(xml, 2, u"<mods version=\"3.4\">");
    appendLine(xml, 4, u"<titleInfo>");
    appendElement(xml, 6, QLatin1String("title"), xmlEscaped(book.title));
    // An empty subtitle is left out, just like an absent one.
    if (book.subtitle && !book.subtitle->isEmpty())
        appendElement(xml, 6, QLatin1String("subTitle"), xmlEscaped(*book.subtitle));
    appendLine(xml, 4, u"</titleInfo>");
    for (const AuthorName &author : book.authors)
        appendName(xml, author);
    appendLine(xml, 4, u"<typeOfResource>text</typeOfResource>");
    appendLine(xml, 4, u"<genre authority=\"marcgt\">book</genre>");
    appendOriginInfo(xml, book);
    if (book.numberOfPages) {
        // " p." is appended to every page count, whatever its text.
        appendLine(xml, 4,
                   QLatin1String("<physicalDescription><extent>") + xmlEscaped(*book.numberOfPages)
                       + QLatin1String(" p.</extent></physicalDescription>"));
    }
    for (const QString &tag : book.tags) {
        appendLine(xml, 4,
                   QLatin1String("<subject><topic>") + xmlEscaped(tag)
                       + QLatin1String("</topic></subject>"));
    }
    // The ISBN identifier is always written, unlike the optional fields around it.
    appendElement(xml, 4, QLatin1String("identifier type=\"isbn\""), xmlEscaped(book.isbn));
    if (book.url) {
        appendLine(xml, 4,
                   QLatin1String("<location><url>") + xmlEscaped(*book.url)
                       + QLatin1String("</url></location>"));
    }
    if (book.note)
        appendElement(xml, 4, QLatin1String("note"), xmlEscaped(*book.note));
    appendLine(xml, 2, u"</mods>");
    return xml;
}

QString ExportService::mods(const QList<BookMetadata> &books)
{
    // No books give a modsCollection with no mods elements.
    QString xml = QString(ExportText::xmlDeclaration)
        + QLatin1String("<modsCollection xmlns=\"http://www.loc.gov/mods/v3\">\n");
    for (const BookMetadata &book : books)
        xml += modsRecord(book);
    return xml + QLatin1String("</modsCollection>\n");
}
