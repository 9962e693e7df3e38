/*
 * Runs the export flows and turns their results into messages for the user. exportBooks builds a
 * whole new file in the chosen format and writes it with ExportFile::write. addToExistingFile and
 * add append books to an existing CSV or Excel file. While an advisory lock is held, the file is
 * read, the CSV or XLSX appender adds what the file lacks, and the file is written back only when
 * something was added. Each flow ends in an Outcome carrying the user-facing text and a success
 * flag. A dismissed dialog or an empty book list yields no Outcome.
 */
#include "ExportService.h"

#include "export/BibTeX.h"
#include "export/CSLJSON.h"
#include "export/CSVFile.h"
#include "export/EndNoteXML.h"
#include "export/MARCExport.h"
#include "export/MODS.h"
#include "export/RDFFormats.h"
#include "export/TaggedFormats.h"
#include "export/XLSXAppender.h"
#include "export/XLSXWriter.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>

namespace ExportService {

namespace {

QString text(const char *english, qsizetype count = -1)
{
    // count becomes translate's n for %n plural forms; -1 is translate's own default for texts
    // that have no %n.
    return QCoreApplication::translate("ExportService", english, nullptr, int(count));
}

QString bookCount(qsizetype count)
{
    return text("%n books", count);
}

Outcome exportFailed(const Failure &failure)
{
    return {text("Couldn't export: %1").arg(failure.description), false};
}

Outcome addFailed(const Failure &failure)
{
    return {text("Couldn't add to the file: %1").arg(failure.description), false};
}

// Every value is filled by one arg() call, so a "%1" in a file name stays.
Outcome added(const AppendResult &result, const QString &fileName)
{
    // The checks run in this order. With 0 added and 3 skipped, the message is "All of these books
    // are already in …". With 2 added and 0 skipped, it is "Added 2 books to …". With 2 added and
    // 1 skipped, the three-value message is used.
    if (result.added == 0)
        return {text("All of these books are already in %1.").arg(fileName), true};
    if (result.skipped == 0)
        return {text("Added %1 to %2.").arg(bookCount(result.added), fileName), true};
    return {text("Added %1 to %2. Skipped %3 already in it.")
                .arg(bookCount(result.added), fileName, bookCount(result.skipped)),
            true};
}

// Converts an appender's own failure type, which must offer description(), into this module's
// Failure. The AppendResult is moved through unchanged, so its data is never copied.
template<class AppenderFailure>
std::variant<AppendResult, Failure> described(std::variant<AppendResult, AppenderFailure> &&result)
{
    if (const auto *failure = std::get_if<AppenderFailure>(&result))
        return Failure {failure->description()};
    return std::get<AppendResult>(std::move(result));
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

QString proposedFileName(Format format)
{
    QString name = format.displayName();
    // The slash is replaced so that "Refer/BibIX" gives "Varnelo Export (Refer-BibIX).txt" instead
    // of a name containing a path separator.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QStringLiteral("Varnelo Export (%1).%2").arg(name, format.fileExtension());
}

QByteArray data(const QList<BookMetadata> &books, Format format, const Clock &clock)
{
    // cslJSON, marc, xlsx and csv already produce bytes; every other format produces text, which
    // is encoded as UTF-8. The XLSX writer takes the clock's time as a DOS date-time.
    switch (format.value()) {
    case Format::cslJSON:
        return cslJSON(books);
    case Format::bibtex:
        return utf8(bibtex(books));
    case Format::biblatex:
        return utf8(biblatex(books));
    case Format::ris:
        return utf8(ris(books));
    case Format::refer:
        return utf8(refer(books));
    case Format::refworks:
        return utf8(refworks(books));
    case Format::webOfScience:
        return utf8(webOfScience(books));
    case Format::mods:
        return utf8(mods(books));
    case Format::marcxml:
        return utf8(marcxml(books));
    case Format::marc:
        return marc(books);
    case Format::endnoteXML:
        return utf8(endnoteXML(books));
    case Format::zoteroRDF:
        return utf8(zoteroRDF(books));
    case Format::bibliontology:
        return utf8(bibliontology(books));
    case Format::dublinCore:
        return utf8(dublinCore(books));
    case Format::contextObject:
        return utf8(contextObject(books));
    case Format::xlsx:
        return XLSX::exportBooks(books, ZipFile::dosDateTime(clock()));
    case Format::csv:
        return CSVFile::exportBooks(books);
    }
    // This is reached only if the format holds a value outside the Case enum.
    Q_UNREACHABLE();
    return QByteArray();
}

std::optional<Outcome> exportBooks(const QList<BookMetadata> &books, Format format,
                                   FileChooser &chooser)
{
    if (books.isEmpty())
        return std::nullopt;
    const std::optional<QString> path = chooser.chooseNewFile(
        {proposedFileName(format), format.contentType(), format.fileExtension()});
    // A cancelled dialog and an empty path are both treated as no choice, so no message is shown.
    if (!path || path->isEmpty())
        return std::nullopt;
    // Built in full before anything is written.
    if (const std::optional<Failure> failure = ExportFile::write(*path, data(books, format)))
        return exportFailed(*failure);
    return Outcome {text("Exported %n books.", books.size()), true};
}

std::optional<Outcome> addToExistingFile(const QList<BookMetadata> &books, Format format,
                                         FileChooser &chooser)
{
    if (books.isEmpty())
        return std::nullopt;
    // Any format other than csv gets the Excel wording.
    const QString message = format == Format::csv
        ? text("Choose the CSV file to add these books to.")
        : text("Choose the Excel file to add these books to.");
    const std::optional<QString> path =
        chooser.chooseExistingFile({message, text("Add"), format.contentType()});
    if (!path || path->isEmpty())
        return std::nullopt;
    return add(books, *path);
}

Outcome add(const QList<BookMetadata> &books, const QString &path)
{
    // The lock object lives until this function returns, so it covers both the read and the
    // write-back. An empty pointer, returned when the folder takes no lock file, lets the append
    // go ahead unlocked.
    auto lock = ExportFile::lock(path);
    if (const auto *failure = std::get_if<Failure>(&lock))
        return addFailed(*failure);
    const std::variant<AppendResult, Failure> result = appendBooks(books, path);
    if (const auto *failure = std::get_if<Failure>(&result))
        return addFailed(*failure);
    return added(std::get<AppendResult>(result), QFileInfo(path).fileName());
}

std::variant<AppendResult, Failure> appendBooks(const QList<BookMetadata> &books,
                                                const QString &path)
{
    std::variant<QByteArray, Failure> file = ExportFile::read(path);
    if (const auto *failure = std::get_if<Failure>(&file))
        return *failure;
    // This is a reference into the variant. The CSV branch moves the bytes so the file can grow
    // without a copy, while the XLSX appender takes them by reference.
    QByteArray &bytes = std::get<QByteArray>(file);
    // The chosen file's extension decides, not the format the user picked.
    std::variant<AppendResult, Failure> result =
        QFileInfo(path).suffix().toLower() == QLatin1String("csv")
        ? described(CSVFile::append(books, std::move(bytes)))
        : described(XLSX::append(books, bytes));
    const auto *appended = std::get_if<AppendResult>(&result);
    // When nothing was added, the file is left untouched and the result with added 0 is returned.
    if (appended && appended->added > 0) {
        if (std::optional<Failure> failure = ExportFile::write(path, appended->data))
            return *std::move(failure);
    }
    return result;
}

} // namespace ExportService
