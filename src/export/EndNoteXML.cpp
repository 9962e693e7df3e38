/*
 * Builds EndNote XML text for a list of books. endnoteXML wraps the XML declaration and the
 * <xml><records> shell around one record per book, each made by endnoteXMLRecord in list order. A
 * record is a series of indented lines built with appendLine and appendElement. Text taken from
 * the book goes through xmlEscaped before it is inserted, and optional fields that are absent add
 * no element at all.
 */
#include "export/EndNoteXML.h"

#include "export/ExportText.h"

using ExportService::xmlEscaped;
using ExportText::appendElement;
using ExportText::appendLine;

QString ExportService::endnoteXMLRecord(const BookMetadata &book, qsizetype number)
{
    QString xml;
    appendLine(xml, 4, u"<record>");
    // The record number is 1-based: the first book, passed as number 0, gets
    // <rec-number>1</rec-number>.
    appendElement(xml, 6, QLatin1String("rec-number"), QString::number(number + 1));
    appendLine(xml, 6, u"<ref-type name=\"Book\">6</ref-type>");
    // The whole contributors block is skipped when there are no authors, so an empty list never
    // leaves empty <authors> tags.
    if (!book.authors.isEmpty()) {
        appendLine(xml, 6, u"<contributors>");
        appendLine(xml, 8, u"<authors>");
        for (const AuthorName &author : book.authors)
            appendElement(xml, 10, QLatin1String("author"),
                          xmlEscaped(ExportText::authorText(author)));
        appendLine(xml, 8, u"</authors>");
        appendLine(xml, 6, u"</contributors>");
    }
    appendLine(xml, 6, u"<titles>");
    appendElement(xml, 8, QLatin1String("title"), xmlEscaped(book.fullTitle()));
    appendLine(xml, 6, u"</titles>");
    if (book.numberOfPages)
        appendElement(xml, 6, QLatin1String("pages"), xmlEscaped(*book.numberOfPages));
    if (!book.tags.isEmpty()) {
        appendLine(xml, 6, u"<keywords>");
        for (const QString &tag : book.tags)
            appendElement(xml, 8, QLatin1String("keyword"), xmlEscaped(tag));
        appendLine(xml, 6, u"</keywords>");
    }
    if (book.publicationYear) {
        appendLine(xml, 6, u"<dates>");
        // The year is inserted without xmlEscaped and relies on ExportText::decimal for its text.
        appendElement(xml, 8, QLatin1String("year"), ExportText::decimal(*book.publicationYear));
        appendLine(xml, 6, u"</dates>");
    }
    if (book.place)
        appendElement(xml, 6, QLatin1String("pub-location"), xmlEscaped(*book.place));
    if (book.publisher)
        appendElement(xml, 6, QLatin1String("publisher"), xmlEscaped(*book.publisher));
    // Unlike every other book field here, the ISBN element is written unconditionally.
    appendElement(xml, 6, QLatin1String("isbn"), xmlEscaped(book.isbn));
    if (book.note)
        appendElement(xml, 6, QLatin1String("notes"), xmlEscaped(*book.note));
    if (book.url) {
        appendLine(xml, 6, u"<urls>");
        appendLine(xml, 8, u"<related-urls>");
        appendElement(xml, 10, QLatin1String("url"), xmlEscaped(*book.url));
        appendLine(xml, 8, u"</related-urls>");
        appendLine(xml, 6, u"</urls>");
    }
    appendLine(xml, 4, u"</record>");
    return xml;
}

QString ExportService::endnoteXML(const QList<BookMetadata> &books)
{
    QString xml = QString(ExportText::xmlDeclaration) + QLatin1String("<xml>\n  <records>\n");
    // The list position i is passed as it is; endnoteXMLRecord adds one to get the record number.
    for (qsizetype i = 0; i < books.size(); ++i)
        xml += endnoteXMLRecord(books[i], i);
    return xml + QLatin1String("  </records>\n</xml>\n");
}
