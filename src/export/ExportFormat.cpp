/*
 * Describes each export format through a fixed table whose rows give a raw value, a display name,
 * an extension and the way its dialog file type is found. Format methods look up their row by
 * indexing the table with the case's enum value, so the table order must match the Case enum
 * exactly. File types come from Qt's MIME database and fall back to a generic "<EXT> file"
 * description when the system knows no type. The case lists and the workbook type are each built
 * once, in function-local statics.
 */
#include "ExportFormat.h"

#include <QCoreApplication>
#include <QHash>
#include <QMimeDatabase>

#include <array>

namespace ExportService {

namespace {

// How a format's file type is found: a standard type by its MIME name, or
// whatever the system registers for the extension.
enum class TypeSource { standard, fromExtension, workbook };

// One table entry; mimeName is read only when typeSource is standard and is null in the other
// rows.
struct Row
{
    const char *rawValue;
    const char *displayName;
    const char *fileExtension;
    TypeSource typeSource;
    const char *mimeName;
};

// Entry i must describe Case value i (index 15 is xlsx, 16 is csv). A new case needs its row at
// the matching position and a larger array size.
constexpr std::array<Row, 17> table {{
    {"cslJSON", "CSL JSON", "json", TypeSource::standard, "application/json"},
    {"bibtex", "BibTeX", "bib", TypeSource::fromExtension, nullptr},
    {"biblatex", "BibLaTeX", "bib", TypeSource::fromExtension, nullptr},
    {"ris", "RIS", "ris", TypeSource::fromExtension, nullptr},
    {"refer", "Refer/BibIX", "txt", TypeSource::standard, "text/plain"},
    {"refworks", "RefWorks Tagged", "txt", TypeSource::standard, "text/plain"},
    {"webOfScience", "Web of Science Tagged", "txt", TypeSource::standard, "text/plain"},
    {"mods", "MODS", "xml", TypeSource::standard, "application/xml"},
    {"marcxml", "MARCXML", "xml", TypeSource::standard, "application/xml"},
    {"marc", "MARC", "marc", TypeSource::fromExtension, nullptr},
    {"endnoteXML", "EndNote XML", "xml", TypeSource::standard, "application/xml"},
    {"zoteroRDF", "Zotero RDF", "rdf", TypeSource::fromExtension, nullptr},
    {"bibliontology", "Bibliontology RDF", "rdf", TypeSource::fromExtension, nullptr},
    {"dublinCore", "Dublin Core RDF", "rdf", TypeSource::fromExtension, nullptr},
    {"contextObject", "XML ContextObject", "ctx", TypeSource::fromExtension, nullptr},
    {"xlsx", "Excel Workbook", "xlsx", TypeSource::workbook, nullptr},
    {"csv", "CSV", "csv", TypeSource::standard, "text/csv"},
}};

const Row &rowOf(Format format)
{
    // There is no bounds check: this relies on the Case value and the table row order agreeing.
    return table[static_cast<size_t>(format.value())];
}

// Generic data: the system knows no type, so the filter goes by the
// extension alone.
FileType genericType(const QString &extension)
{
    // For example, the extension "ris" gives the description "RIS file" and a filter matching only
    // "ris".
    return {QCoreApplication::translate("ExportService", "%1 file").arg(extension.toUpper()),
            {extension}};
}

FileType typeOf(const QMimeType &mime, const QString &extension)
{
    // An unknown extension makes the database return its default type (application/octet-stream),
    // which would be a useless description, so the generic one is used instead.
    if (!mime.isValid() || mime.isDefault())
        return genericType(extension);
    return {mime.comment(), {extension}};
}

QMimeType typeForExtension(const QString &extension)
{
    // Only the name "file.<ext>" is matched, by extension alone; no file is opened or read.
    return QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension,
                                           QMimeDatabase::MatchExtension);
}

} // namespace

// A linear, case-sensitive search over the table rows; any text that matches no row yields
// nullopt.
std::optional<Format> Format::fromRawValue(const QString &rawValue)
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (rawValue == QLatin1String(table[i].rawValue))
            return Format(static_cast<Case>(i));
    }
    return std::nullopt;
}

const QList<Format> &Format::allCases()
{
    // Built on the first call. Afterwards the same list is returned, in table order.
    static const QList<Format> cases = [] {
        QList<Format> all;
        for (size_t i = 0; i < table.size(); ++i)
            all.append(Format(static_cast<Case>(i)));
        return all;
    }();
    return cases;
}

const QList<Format> &Format::moreFormats()
{
    static const QList<Format> formats = [] {
        QList<Format> more;
        for (Format format : allCases()) {
            // These four are left out of the further-formats list.
            if (format != ris && format != bibtex && format != xlsx && format != csv)
                more.append(format);
        }
        return more;
    }();
    return formats;
}

const FileType &Format::xlsxContentType()
{
    static const FileType type = [] {
        const QString extension = QStringLiteral("xlsx");
        // The workbook type is looked up by its MIME name first. If the database lacks that name,
        // the lookup falls back to the .xlsx extension, and then to the generic type.
        const QMimeType byName = QMimeDatabase().mimeTypeForName(
            QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
        return typeOf(byName.isValid() ? byName : typeForExtension(extension), extension);
    }();
    return type;
}

QString Format::rawValue() const
{
    return QLatin1String(rowOf(*this).rawValue);
}

QString Format::displayName() const
{
    return QLatin1String(rowOf(*this).displayName);
}

QString Format::fileExtension() const
{
    return QLatin1String(rowOf(*this).fileExtension);
}

FileType Format::contentType() const
{
    const Row &row = rowOf(*this);
    const QString extension = fileExtension();
    switch (row.typeSource) {
    case TypeSource::standard:
        return typeOf(QMimeDatabase().mimeTypeForName(QLatin1String(row.mimeName)), extension);
    case TypeSource::fromExtension:
        return typeOf(typeForExtension(extension), extension);
    case TypeSource::workbook:
        return xlsxContentType();
    }
    // This is reached only if typeSource holds a value outside the three enumerators.
    return genericType(extension);
}

size_t qHash(Format format, size_t seed) noexcept
{
    // The hash goes by the raw value, which agrees with equality because every row has a distinct
    // raw value.
    return ::qHash(format.rawValue(), seed);
}

} // namespace ExportService
