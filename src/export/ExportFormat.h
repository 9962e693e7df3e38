#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace ExportService {

// A kind of file as the file dialogs offer it: a description for the filter
// and the extensions (lower case, without the dot) that the filter matches.
struct FileType
{
    QString description;
    QStringList extensions;

    friend bool operator==(const FileType &, const FileType &) = default;
};

// One of the seventeen export formats. Each format is its own identity: the
// raw value is the case name, and equality and hashing go by it.
class Format
{
public:
    // In menu order; allCases() lists them in this order.
    enum Case {
        cslJSON,
        bibtex,
        biblatex,
        ris,
        refer,
        refworks,
        webOfScience,
        mods,
        marcxml,
        marc,
        endnoteXML,
        zoteroRDF,
        bibliontology,
        dublinCore,
        contextObject,
        xlsx,
        csv,
    };

    constexpr Format(Case value)
        : m_case(value)
    { }

    // The format whose case name is exactly `rawValue` (letter case included).
    static std::optional<Format> fromRawValue(const QString &rawValue);

    static const QList<Format> &allCases();
    // The further formats of the review screen's secondary menu: every case
    // except ris, bibtex, xlsx and csv, in table order.
    static const QList<Format> &moreFormats();
    // The Office Open XML workbook type, worked out once.
    static const FileType &xlsxContentType();

    constexpr Case value() const { return m_case; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString displayName() const;
    QString fileExtension() const;
    // What the save and open dialogs offer for this format.
    FileType contentType() const;

    friend constexpr bool operator==(Format, Format) = default;

private:
    Case m_case;
};

size_t qHash(Format format, size_t seed = 0) noexcept;

} // namespace ExportService

Q_DECLARE_METATYPE(ExportService::Format)
