#include "export/CSVFile.h"

#include "export/UTF8Text.h"
#include "model/Blanks.h"

#include <QCoreApplication>
#include <QSet>

namespace CSVFile {
namespace {

constexpr QChar CR = u'\r';
constexpr QChar LF = u'\n';
constexpr QChar TAB = u'\t';
constexpr QChar quote = u'"';
const QByteArray byteOrderMark("\xEF\xBB\xBF");

QString joinedLine(const QStringList &fields, QChar separator, bool guardFormula)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString &field : fields)
        written.append(escape(field, separator, guardFormula));
    return written.join(separator);
}

bool isBlankCharacter(QChar c)
{
    if (c == TAB || (c >= u'\x0A' && c <= u'\x0D') || c == u'\x85')
        return true;
    const auto category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

bool holdsOnlyWhitespace(const QString &text)
{
    return std::all_of(text.begin(), text.end(), isBlankCharacter);
}

// Where each export column goes in the file, and what the file holds.
struct Layout
{
    QChar separator = u',';
    qsizetype width = 11;
    QList<qsizetype> columns; // per export column, -1 when the file lacks it
    QSet<QString> knownKeys;
    bool writeHeader = false;
};

Layout emptyFileLayout()
{
    Layout layout;
    for (qsizetype i = 0; i < 11; ++i)
        layout.columns.append(i);
    layout.writeHeader = true;
    return layout;
}

std::optional<Layout> fileLayout(const QString &text)
{
    Layout layout;
    layout.separator = detectSeparator(text);
    const Rows rows = parse(text, layout.separator);
    QStringList header;
    if (!rows.isEmpty()) {
        for (const QString &field : rows.first())
            header.append(trimmedBlanks(field).toLower());
    }
    bool anyColumn = false;
    for (const QString &title : exportColumnTitles()) {
        const qsizetype column = header.indexOf(title.toLower());
        layout.columns.append(column);
        anyColumn = anyColumn || column >= 0;
    }
    if (!anyColumn)
        return std::nullopt;
    layout.width = header.size();
    const qsizetype isbnColumn = layout.columns[7];
    if (isbnColumn >= 0) {
        for (qsizetype r = 1; r < rows.size(); ++r) {
            if (rows[r].size() > isbnColumn)
                layout.knownKeys.insert(isbnKey(rows[r][isbnColumn]));
        }
    }
    return layout;
}

QString bookLine(const BookMetadata &book, const Layout &layout)
{
    const QStringList texts = XLSX::rowStrings(book);
    QStringList fields(layout.width);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const qsizetype column = layout.columns[i];
        if (column >= 0 && column < layout.width)
            fields[column] = texts[i];
    }
    return joinedLine(fields, layout.separator, true);
}

} // namespace

QString Failure::description() const
{
    switch (m_kind) {
    case Kind::notText:
        return QCoreApplication::translate(
            "CSVFile", "That file can't be read as UTF-8 text, so Varnelo can't add to it.");
    case Kind::noColumns:
        return QCoreApplication::translate(
            "CSVFile",
            "The file doesn't have Varnelo's columns (Title, Authors, ISBN\u2026). "
            "Choose a file exported from Varnelo, or an empty file.");
    }
    return {};
}

QString escape(const QString &field, QChar separator, bool guardFormula)
{
    QString text = field;
    if (guardFormula && !text.isEmpty()) {
        const QChar first = text.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == TAB
            || first == CR)
            text.prepend(u'\'');
    }
    const bool needsQuotes =
        text.contains(separator) || text.contains(quote) || text.contains(LF) || text.contains(CR);
    if (!needsQuotes)
        return text;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return quote + text + quote;
}

QChar mostFrequentSeparator(int commas, int semicolons, int tabs)
{
    // Ties go to the earlier candidate: comma, then semicolon, then TAB.
    if (commas == 0 && semicolons == 0 && tabs == 0)
        return u',';
    if (commas >= semicolons && commas >= tabs)
        return u',';
    return semicolons >= tabs ? QChar(u';') : TAB;
}

QChar detectSeparator(const QString &text)
{
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == quote) {
            inQuotes = !inQuotes;
        } else if (!inQuotes) {
            if (c == LF || c == CR)
                break;
            commas += c == u',';
            semicolons += c == u';';
            tabs += c == TAB;
        }
    }
    return mostFrequentSeparator(commas, semicolons, tabs);
}

Rows parse(const QString &text, QChar separator)
{
    Rows rows;
    QStringList row;
    QString field;
    bool inQuotes = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c != quote) {
                field.append(c);
            } else if (i + 1 < n && text[i + 1] == quote) {
                field.append(quote);
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (c == quote) {
            inQuotes = true;
        } else if (c == separator) {
            row.append(field);
            field.clear();
        } else if (c == CR || c == LF) {
            if (c == CR && i + 1 < n && text[i + 1] == LF)
                ++i;
            row.append(field);
            field.clear();
            if (!(row.size() == 1 && row.first().isEmpty()))
                rows.append(row);
            row.clear();
        } else {
            field.append(c);
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

QByteArray exportBooks(const QList<BookMetadata> &books)
{
    QStringList lines;
    lines.reserve(books.size() + 1);
    lines.append(joinedLine(exportColumnTitles(), u',', false));
    for (const BookMetadata &book : books)
        lines.append(joinedLine(XLSX::rowStrings(book), u',', true));
    const QString crlf = QStringLiteral("\r\n");
    return byteOrderMark + (lines.join(crlf) + crlf).toUtf8();
}

std::variant<AppendResult, Failure> append(const QList<BookMetadata> &books, const QByteArray &file)
{
    // Any malformed sequence means the file is no text we may edit.
    const std::optional<QString> decoded = strictUTF8(file);
    if (!decoded)
        return Failure::notText();
    const bool hadByteOrderMark = file.startsWith(byteOrderMark);
    const QString text = hadByteOrderMark ? decoded->mid(1) : *decoded;
    const QString newline =
        text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    std::optional<Layout> layout = holdsOnlyWhitespace(text) ? emptyFileLayout() : fileLayout(text);
    if (!layout)
        return Failure::noColumns();

    QStringList lines;
    if (layout->writeHeader)
        lines.append(joinedLine(exportColumnTitles(), layout->separator, false));
    AppendResult result;
    for (const BookMetadata &book : books) {
        if (layout->knownKeys.contains(isbnKey(book.isbn))) {
            ++result.skipped;
            continue;
        }
        lines.append(bookLine(book, *layout));
        ++result.added;
    }
    if (result.added == 0) {
        result.data = file;
        return result;
    }

    QString tail;
    if (!text.isEmpty() && text.back() != LF && text.back() != CR)
        tail.append(newline);
    result.data = file;
    if (text.isEmpty() && !hadByteOrderMark)
        result.data.append(byteOrderMark);
    tail.append(lines.join(newline) + newline);
    result.data.append(tail.toUtf8());
    return result;
}

} // namespace CSVFile
