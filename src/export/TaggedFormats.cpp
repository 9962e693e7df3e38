/*
 * Renders books in four line-oriented tagged bibliographic formats. Each record function builds
 * one record through Lines, which glues each value straight onto its tag and joins the lines with
 * the format's line end. The list functions join records through joinedRecords with an empty line
 * between them and end the text with one more line end. Optional fields are left out when absent,
 * while the title, the ISBN and each author and tag always get a line, even when empty.
 */
#include "export/TaggedFormats.h"

#include "export/ExportText.h"

#include <QStringList>

using ExportText::authorText;

namespace {

// Collects the lines of one record: tag followed by value.
class Lines
{
public:
    // With an empty value only the tag is written, which is how record opening and closing lines
    // such as "ER  - " are produced.
    void add(QLatin1String tag, const QString &value = QString()) { lines << tag + value; }
    void addPresent(QLatin1String tag, const std::optional<QString> &value)
    {
        if (value)
            add(tag, *value);
    }
    void addYear(QLatin1String tag, const std::optional<std::int64_t> &year)
    {
        if (year)
            add(tag, ExportText::decimal(*year));
    }
    QString joined(QLatin1String separator) const { return lines.join(separator); }

private:
    QStringList lines;
};

// record receives each book with its 0-based index; record functions that need no index take it
// through a lambda and ignore it. An empty list gives "", so the list functions then return only
// their trailing line end.
template<typename Record>
QString joinedRecords(const QList<BookMetadata> &books, QLatin1String separator, Record record)
{
    QStringList records;
    records.reserve(books.size());
    for (qsizetype i = 0; i < books.size(); ++i)
        records << record(books[i], i);
    return records.join(separator);
}

} // namespace

QString ExportService::risRecord(const BookMetadata &book)
{
    Lines lines;
    lines.add(QLatin1String("TY  - BOOK"));
    lines.add(QLatin1String("TI  - "), book.fullTitle());
    for (const AuthorName &author : book.authors)
        lines.add(QLatin1String("AU  - "), authorText(author));
    lines.addPresent(QLatin1String("PB  - "), book.publisher);
    lines.addPresent(QLatin1String("CY  - "), book.place);
    lines.addYear(QLatin1String("PY  - "), book.publicationYear);
    // The ISBN line is always present; an empty ISBN gives the bare tag "SN  - ".
    lines.add(QLatin1String("SN  - "), book.isbn);
    lines.addPresent(QLatin1String("SP  - "), book.numberOfPages);
    lines.addPresent(QLatin1String("UR  - "), book.url);
    lines.addPresent(QLatin1String("N1  - "), book.note);
    for (const QString &tag : book.tags)
        lines.add(QLatin1String("KW  - "), tag);
    // The end-of-record tag comes last; the list function adds the empty line that separates it
    // from the next record.
    lines.add(QLatin1String("ER  - "));
    // CR LF is used inside the record as well, so the whole file has the same line ends.
    return lines.joined(QLatin1String("\r\n"));
}

QString ExportService::referRecord(const BookMetadata &book)
{
    Lines lines;
    lines.add(QLatin1String("%0 Book"));
    lines.add(QLatin1String("%T "), book.fullTitle());
    for (const AuthorName &author : book.authors)
        lines.add(QLatin1String("%A "), authorText(author));
    lines.addPresent(QLatin1String("%I "), book.publisher);
    lines.addPresent(QLatin1String("%C "), book.place);
    lines.addYear(QLatin1String("%D "), book.publicationYear);
    lines.add(QLatin1String("%@ "), book.isbn);
    lines.addPresent(QLatin1String("%P "), book.numberOfPages);
    lines.addPresent(QLatin1String("%U "), book.url);
    lines.addPresent(QLatin1String("%Z "), book.note);
    for (const QString &tag : book.tags)
        lines.add(QLatin1String("%K "), tag);
    return lines.joined(QLatin1String("\n"));
}

QString ExportService::refworksRecord(const BookMetadata &book, qsizetype number)
{
    Lines lines;
    lines.add(QLatin1String("RT Book, Whole"));
    lines.add(QLatin1String("SR Print(0)"));
    // IDs are 1-based: the book at index 0 gets "ID 1", the next "ID 2".
    lines.add(QLatin1String("ID "), QString::number(number + 1));
    lines.add(QLatin1String("T1 "), book.fullTitle());
    for (const AuthorName &author : book.authors)
        lines.add(QLatin1String("A1 "), authorText(author));
    lines.addPresent(QLatin1String("PB "), book.publisher);
    lines.addPresent(QLatin1String("PP "), book.place);
    lines.addYear(QLatin1String("YR "), book.publicationYear);
    lines.add(QLatin1String("SN "), book.isbn);
    lines.addPresent(QLatin1String("SP "), book.numberOfPages);
    lines.addPresent(QLatin1String("UL "), book.url);
    lines.addPresent(QLatin1String("NO "), book.note);
    for (const QString &tag : book.tags)
        lines.add(QLatin1String("K1 "), tag);
    return lines.joined(QLatin1String("\n"));
}

QString ExportService::webOfScienceRecord(const BookMetadata &book)
{
    Lines lines;
    lines.add(QLatin1String("PT B"));
    for (qsizetype i = 0; i < book.authors.size(); ++i)
        lines.add(QLatin1String(i == 0 ? "AU " : "   "), authorText(book.authors[i]));
    // Here the title comes after the authors, unlike the other three formats.
    lines.add(QLatin1String("TI "), book.fullTitle());
    lines.addPresent(QLatin1String("PU "), book.publisher);
    lines.addPresent(QLatin1String("PI "), book.place);
    lines.addYear(QLatin1String("PY "), book.publicationYear);
    lines.addPresent(QLatin1String("PG "), book.numberOfPages);
    lines.add(QLatin1String("BN "), book.isbn);
    lines.add(QLatin1String("ER"));
    return lines.joined(QLatin1String("\n"));
}

QString ExportService::ris(const QList<BookMetadata> &books)
{
    // For two books this gives "...ER  - \r\n\r\nTY  - BOOK...ER  - \r\n": an empty line between
    // records and a final line end after the last.
    return joinedRecords(books, QLatin1String("\r\n\r\n"),
                         [](const BookMetadata &book, qsizetype) { return risRecord(book); })
        + QLatin1String("\r\n");
}

QString ExportService::refer(const QList<BookMetadata> &books)
{
    return joinedRecords(books, QLatin1String("\n\n"),
                         [](const BookMetadata &book, qsizetype) { return referRecord(book); })
        + QLatin1String("\n");
}

QString ExportService::refworks(const QList<BookMetadata> &books)
{
    // refworksRecord already has the (book, index) signature, so it is passed as it is and each
    // record gets its position for the ID line.
    return joinedRecords(books, QLatin1String("\n\n"), refworksRecord) + QLatin1String("\n");
}

QString ExportService::webOfScience(const QList<BookMetadata> &books)
{
    const QString records =
        joinedRecords(books, QLatin1String("\n\n"),
                      [](const BookMetadata &book, qsizetype) { return webOfScienceRecord(book); });
    // Two fixed header lines open the file, and "\n\nEF\n" leaves an empty line after the last
    // record before the closing EF line; with no books the header is followed directly by that
    // empty line and EF.
    return QLatin1String("FN Clarivate Analytics Web of Science\nVR 1.0\n") + records
        + QLatin1String("\n\nEF\n");
}
