/*
 * Writes book records in three RDF/XML vocabularies (Zotero RDF, Bibliontology, Dublin Core) and
 * as OpenURL ContextObjects. The RDF writers share rdfDocument, which wraps per-book record
 * functions in an rdf:RDF element with each format's namespace declarations. Each book is the
 * subject urn:isbn:<ISBN>. Records are built line by line with the ExportText helpers; values are
 * escaped at the call site, while foafAgent returns finished markup.
 */
#include "export/RDFFormats.h"

#include "export/ExportText.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

using ExportService::xmlEscaped;
using ExportText::appendElement;
using ExportText::appendLine;

namespace {

QString rdfDocument(QLatin1String namespaces, const QList<BookMetadata> &books,
                    QString (*record)(const BookMetadata &))
{
    // namespaces is appended directly after "<rdf:RDF", so each declaration string has to start
    // with a space.
    QString xml = QString(ExportText::xmlDeclaration) + QLatin1String("<rdf:RDF") + namespaces
        + QLatin1String(">\n");
    for (const BookMetadata &book : books)
        xml += record(book);
    return xml + QLatin1String("</rdf:RDF>\n");
}

QString urn(const BookMetadata &book)
{
    // The ISBN is escaped because it goes into a double-quoted rdf:about attribute.
    return QLatin1String("urn:isbn:") + xmlEscaped(book.isbn);
}

QString aboutStartTag(QLatin1String element, const BookMetadata &book)
{
    return QLatin1Char('<') + element + QLatin1String(" rdf:about=\"") + urn(book)
        + QLatin1String("\">");
}

QString isbnIdentifier(const BookMetadata &book)
{
    return QLatin1String("ISBN ") + xmlEscaped(book.isbn);
}

// Characters as a reader counts them: user-perceived characters, so a digit
// outside the BMP or a letter with a combining mark counts once.
qsizetype characterCount(const QString &text)
{
    // Printable ASCII has one character per UTF-16 unit, so ICU is skipped for it.
    const bool printableASCII = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    });
    if (printableASCII)
        return text.size();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // If ICU cannot create the iterator, the UTF-16 length is used instead.
    if (U_FAILURE(status))
        return text.size();
    characters->setText(icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()),
                                           static_cast<int32_t>(text.size())));
    qsizetype count = 0;
    // Each boundary after the first ends one character. Empty text gives 0, since next returns
    // DONE at once.
    for (characters->first(); characters->next() != icu::BreakIterator::DONE;)
        ++count;
    return count;
}

void appendYear(QString &xml, QLatin1String tag, const BookMetadata &book, int indent = 4)
{
    if (book.publicationYear)
        appendElement(xml, indent, tag, ExportText::decimal(*book.publicationYear));
}

void appendPresent(QString &xml, QLatin1String tag, const std::optional<QString> &value,
                   int indent = 4)
{
    // An absent value writes nothing; a present but empty string still writes an empty element.
    if (value)
        appendElement(xml, indent, tag, xmlEscaped(*value));
}

void appendZoteroPublisher(QString &xml, const BookMetadata &book)
{
    // The organization is written when either place or publisher is present. With only a place, it
    // holds just the vCard locality.
    if (!book.publisher && !book.place)
        return;
    appendLine(xml, 4, u"<dc:publisher>");
    appendLine(xml, 6, u"<foaf:Organization>");
    if (book.place) {
        appendLine(xml, 8,
                   QLatin1String("<vcard:adr><vcard:Address><vcard:locality>")
                       + xmlEscaped(*book.place)
                       + QLatin1String("</vcard:locality></vcard:Address></vcard:adr>"));
    }
    appendPresent(xml, QLatin1String("foaf:name"), book.publisher, 8);
    appendLine(xml, 6, u"</foaf:Organization>");
    appendLine(xml, 4, u"</dc:publisher>");
}

void appendBibliontologyPublisher(QString &xml, const BookMetadata &book)
{
    if (!book.publisher && !book.place)
        return;
    appendLine(xml, 4, u"<dcterms:publisher>");
    appendLine(xml, 6, u"<foaf:Organization>");
    // Bibliontology puts the name before the locality, the reverse of the Zotero publisher.
    appendPresent(xml, QLatin1String("foaf:name"), book.publisher, 8);
    appendPresent(xml, QLatin1String("address:localityName"), book.place, 8);
    appendLine(xml, 6, u"</foaf:Organization>");
    appendLine(xml, 4, u"</dcterms:publisher>");
}

void appendContextObjectAuthor(QString &xml, const AuthorName &author)
{
    // A corporate author goes to rft:aucorp alone; a personal author to rft:aulast and
    // rft:aufirst, indented as children of the book element.
    if (ExportText::isCorporate(author)) {
        appendElement(xml, 12, QLatin1String("rft:aucorp"), xmlEscaped(author.familyName));
        return;
    }
    appendElement(xml, 12, QLatin1String("rft:aulast"), xmlEscaped(author.familyName));
    appendElement(xml, 12, QLatin1String("rft:aufirst"), xmlEscaped(author.givenName));
}

} // namespace

QString ExportService::foafAgent(const AuthorName &author)
{
    // The returned markup is already escaped, so callers pass it to appendElement as content
    // without escaping it again.
    if (ExportText::isCorporate(author)) {
        return QLatin1String("<foaf:Organization><foaf:name>") + xmlEscaped(author.familyName)
            + QLatin1String("</foaf:name></foaf:Organization>");
    }
    return QLatin1String("<foaf:Person><foaf:surname>") + xmlEscaped(author.familyName)
        + QLatin1String("</foaf:surname><foaf:givenName>") + xmlEscaped(author.givenName)
        + QLatin1String("</foaf:givenName></foaf:Person>");
}

QString ExportService::zoteroRDFRecord(const BookMetadata &book)
{
    QString xml;
    appendLine(xml, 2, aboutStartTag(QLatin1String("bib:Book"), book));
    appendLine(xml, 4, u"<z:itemType>book</z:itemType>");
    appendZoteroPublisher(xml, book);
    // The authors go in an rdf:Seq, which keeps their order. The whole block is left out when
    // there are no authors.
    if (!book.authors.isEmpty()) {
        appendLine(xml, 4, u"<bib:authors>");
        appendLine(xml, 6, u"<rdf:Seq>");
        for (const AuthorName &author : book.authors)
            appendElement(xml, 8, QLatin1String("rdf:li"), foafAgent(author));
        appendLine(xml, 6, u"</rdf:Seq>");
        appendLine(xml, 4, u"</bib:authors>");
    }
    for (const QString &tag : book.tags)
        appendElement(xml, 4, QLatin1String("dc:subject"), xmlEscaped(tag));
    appendElement(xml, 4, QLatin1String("dc:title"), xmlEscaped(book.fullTitle()));
    appendYear(xml, QLatin1String("dc:date"), book);
    appendPresent(xml, QLatin1String("z:numPages"), book.numberOfPages);
    // A URL becomes a dcterms:URI identifier, while the ISBN is a plain "ISBN <isbn>" identifier
    // written after it.
    if (book.url) {
        appendLine(xml, 4,
                   QLatin1String("<dc:identifier><dcterms:URI><rdf:value>") + xmlEscaped(*book.url)
                       + QLatin1String("</rdf:value></dcterms:URI></dc:identifier>"));
    }
    appendElement(xml, 4, QLatin1String("dc:identifier"), isbnIdentifier(book));
    appendPresent(xml, QLatin1String("dc:description"), book.note);
    appendLine(xml, 2, u"</bib:Book>");
    return xml;
}

QString ExportService::bibliontologyRecord(const BookMetadata &book)
{
    QString xml;
    appendLine(xml, 2, aboutStartTag(QLatin1String("bibo:Book"), book));
    appendElement(xml, 4, QLatin1String("dcterms:title"), xmlEscaped(book.fullTitle()));
    for (const AuthorName &author : book.authors)
        appendElement(xml, 4, QLatin1String("dcterms:creator"), foafAgent(author));
    appendBibliontologyPublisher(xml, book);
    appendYear(xml, QLatin1String("dcterms:date"), book);
    // Exactly 10 user-perceived characters selects bibo:isbn10; any other count selects
    // bibo:isbn13.
    appendElement(xml, 4,
                  QLatin1String(characterCount(book.isbn) == 10 ? "bibo:isbn10" : "bibo:isbn13"),
                  xmlEscaped(book.isbn));
    appendPresent(xml, QLatin1String("bibo:numPages"), book.numberOfPages);
    appendPresent(xml, QLatin1String("bibo:uri"), book.url);
    for (const QString &tag : book.tags)
        appendElement(xml, 4, QLatin1String("dcterms:subject"), xmlEscaped(tag));
    appendPresent(xml, QLatin1String("dcterms:description"), book.note);
    appendLine(xml, 2, u"</bibo:Book>");
    return xml;
}

QString ExportService::dublinCoreRecord(const BookMetadata &book)
{
    QString xml;
    appendLine(xml, 2, aboutStartTag(QLatin1String("rdf:Description"), book));
    appendLine(xml, 4, u"<dc:type>book</dc:type>");
    appendElement(xml, 4, QLatin1String("dc:title"), xmlEscaped(book.fullTitle()));
    for (const AuthorName &author : book.authors)
        appendElement(xml, 4, QLatin1String("dc:creator"),
                      xmlEscaped(ExportText::authorText(author)));
    appendPresent(xml, QLatin1String("dc:publisher"), book.publisher);
    appendYear(xml, QLatin1String("dc:date"), book);
    for (const QString &tag : book.tags)
        appendElement(xml, 4, QLatin1String("dc:subject"), xmlEscaped(tag));
    appendElement(xml, 4, QLatin1String("dc:identifier"), isbnIdentifier(book));
    // A URL becomes a second dc:identifier after the ISBN one. Place is not written in this
    // format.
    appendPresent(xml, QLatin1String("dc:identifier"), book.url);
    appendPresent(xml, QLatin1String("dc:description"), book.note);
    appendLine(xml, 2, u"</rdf:Description>");
    return xml;
}

QString ExportService::contextObjectRecord(const BookMetadata &book, const QString &timestamp)
{
    QString xml;
    // The attributes use single quotes. The timestamp goes in unescaped, and every record of one
    // document carries the same one.
    appendLine(xml, 2,
               QLatin1String("<ctx:context-object timestamp='") + timestamp
                   + QLatin1String("' encoding='info:ofi/enc:UTF-8' version='Z39.88-2004' "
                                   "identifier=''>"));
    appendLine(xml, 4, u"<ctx:referent>");
    appendLine(xml, 6, u"<ctx:metadata-by-val>");
    appendLine(xml, 8, u"<ctx:format>info:ofi/fmt:xml:xsd:book</ctx:format>");
    appendLine(xml, 8, u"<ctx:metadata>");
    appendLine(xml, 10, u"<book xmlns:rft='info:ofi/fmt:xml:xsd:book'>");
    appendLine(xml, 12, u"<rft:genre>book</rft:genre>");
    appendElement(xml, 12, QLatin1String("rft:btitle"), xmlEscaped(book.fullTitle()));
    for (const AuthorName &author : book.authors)
        appendContextObjectAuthor(xml, author);
    appendPresent(xml, QLatin1String("rft:pub"), book.publisher, 12);
    // Unlike Dublin Core, the ContextObject carries the place, in its own rft:place element.
    appendPresent(xml, QLatin1String("rft:place"), book.place, 12);
    appendYear(xml, QLatin1String("rft:date"), book, 12);
    appendPresent(xml, QLatin1String("rft:tpages"), book.numberOfPages, 12);
    appendElement(xml, 12, QLatin1String("rft:isbn"), xmlEscaped(book.isbn));
    appendLine(xml, 10, u"</book>");
    appendLine(xml, 8, u"</ctx:metadata>");
    appendLine(xml, 6, u"</ctx:metadata-by-val>");
    appendLine(xml, 4, u"</ctx:referent>");
    appendLine(xml, 2, u"</ctx:context-object>");
    return xml;
}

QString ExportService::zoteroRDF(const QList<BookMetadata> &books)
{
    return rdfDocument(QLatin1String(" xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
                                     " xmlns:z=\"http://www.zotero.org/namespaces/export#\""
                                     " xmlns:dcterms=\"http://purl.org/dc/terms/\""
                                     " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                                     " xmlns:bib=\"http://purl.org/net/biblio#\""
                                     " xmlns:foaf=\"http://xmlns.com/foaf/0.1/\""
                                     " xmlns:vcard=\"http://nwalsh.com/rdf/vCard#\""),
                       books, zoteroRDFRecord);
}

QString ExportService::bibliontology(const QList<BookMetadata> &books)
{
    return rdfDocument(
        QLatin1String(" xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
                      " xmlns:dcterms=\"http://purl.org/dc/terms/\""
                      " xmlns:bibo=\"http://purl.org/ontology/bibo/\""
                      " xmlns:foaf=\"http://xmlns.com/foaf/0.1/\""
                      " xmlns:address=\"http://schemas.talis.com/2005/address/schema#\""),
        books, bibliontologyRecord);
}

QString ExportService::dublinCore(const QList<BookMetadata> &books)
{
    return rdfDocument(QLatin1String(" xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
                                     " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""),
                       books, dublinCoreRecord);
}

QString ExportService::contextObject(const QList<BookMetadata> &books, const Clock &clock)
{
    // The time is read once, converted to UTC and formatted as ISO 8601, so all records share one
    // timestamp.
    const QString timestamp = clock.now().toUTC().toString(Qt::ISODate);
    QString xml =
        QStringLiteral("<ctx:context-objects xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                       "xmlns:ctx='info:ofi/fmt:xml:xsd:ctx'>\n");
    for (const BookMetadata &book : books)
        xml += contextObjectRecord(book, timestamp);
    return xml + QLatin1String("</ctx:context-objects>\n");
}

QString ExportService::contextObject(const QList<BookMetadata> &books)
{
    // Without a clock, the timestamp comes from SystemClock.
    return contextObject(books, SystemClock());
}
