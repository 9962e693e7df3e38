#include "export/CSVFile.h"

#include "export/UTF8Text.h"
#include "model/Blanks.h"

#include <QCoreApplication>
#include <QSet>

#include <string>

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

// The raw bytes of one field, quotes and all, as [begin, end) in the file.
struct Span
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The field's text: quotes removed, a doubled quote inside quotes kept as one.
QByteArray unquoted(QByteArrayView bytes, Span span)
{
    QByteArray text;
    bool inQuotes = false;
    for (qsizetype i = span.begin; i < span.end; ++i) {
        const char c = bytes[i];
        if (c != '"') {
            text += c;
        } else if (!inQuotes) {
            inQuotes = true;
        } else if (i + 1 < span.end && bytes[i + 1] == '"') {
            text += '"';
            ++i;
        } else {
            inQuotes = false;
        }
    }
    return text;
}

bool isEmptyField(QByteArrayView bytes, Span span)
{
    // Only quotes can make a field of bytes empty: "" is, """" is not.
    return span.end - span.begin <= 2 && unquoted(bytes, span).isEmpty();
}

// Walks the rows of CSV bytes in one pass, handing each row's field spans to
// onRow. A line that holds one empty field is no row. The bytes are UTF-8:
// separators, quotes and line breaks never occur inside a multibyte
// sequence. Returns whether the bytes end inside an open quoted field.
template<typename OnRow>
bool scanRows(QByteArrayView bytes, char separator, OnRow onRow)
{
    std::vector<Span> fields;
    const auto endRow = [&] {
        if (!(fields.size() == 1 && isEmptyField(bytes, fields.front())))
            onRow(fields);
        fields.clear();
    };
    const char *data = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype fieldStart = 0;
    bool inQuotes = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < n && data[i + 1] == '"')
                    ++i;
                else
                    inQuotes = false;
            }
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == separator) {
            fields.push_back({fieldStart, i});
            fieldStart = i + 1;
        } else if (c == '\r' || c == '\n') {
            fields.push_back({fieldStart, i});
            if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
                ++i;
            fieldStart = i + 1;
            endRow();
        }
    }
    const Span last {fieldStart, n};
    if (!fields.empty() || !isEmptyField(bytes, last)) {
        fields.push_back(last);
        endRow();
    }
    return inQuotes;
}

// The ISBN key of a field, read from its bytes into `key` (whose room is
// kept from row to row): only ASCII digits and X (either case) count, so
// quotes and every other byte drop out.
void isbnKey(QByteArrayView bytes, Span span, std::string &key)
{
    key.clear();
    for (qsizetype i = span.begin; i < span.end; ++i) {
        const char c = bytes[i];
        if ((c >= '0' && c <= '9') || c == 'X')
            key += c;
        else if (c == 'x')
            key += 'X';
    }
}

char separatorOfFirstLine(QByteArrayView bytes)
{
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    bool inQuotes = false;
    for (const char c : bytes) {
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes) {
            if (c == '\n' || c == '\r')
                break;
            commas += c == ',';
            semicolons += c == ';';
            tabs += c == '\t';
        }
    }
    return char(mostFrequentSeparator(commas, semicolons, tabs).unicode());
}

// Tab, line breaks, U+0085 and the Unicode space, line and paragraph
// separators. The bytes are valid UTF-8.
bool holdsOnlyWhitespace(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = p[i];
        if (b < 0x80) {
            if (b != ' ' && b != '\t' && (b < 0x0A || b > 0x0D))
                return false;
            ++i;
            continue;
        }
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        char32_t c = b & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (p[i + k] & 0x3F);
        const auto category = QChar::category(c);
        if (c != 0x85 && category != QChar::Separator_Space && category != QChar::Separator_Line
            && category != QChar::Separator_Paragraph)
            return false;
        i += length;
    }
    return true;
}

// Where each export column goes in the file, and what the file holds.
struct Layout
{
    char separator = ',';
    qsizetype width = 11;
    QList<qsizetype> columns; // per export column, -1 when the file lacks it
    QSet<QByteArray> knownKeys; // of the keys asked about, those the file holds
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

// Finds the columns in the header row.
bool readHeader(QByteArrayView text, const std::vector<Span> &fields, Layout &layout)
{
    QStringList header;
    for (const Span &field : fields)
        header.append(trimmedBlanks(QString::fromUtf8(unquoted(text, field))).toLower());
    bool anyColumn = false;
    for (const QString &title : exportColumnTitles()) {
        const qsizetype column = header.indexOf(title.toLower());
        layout.columns.append(column);
        anyColumn = anyColumn || column >= 0;
    }
    layout.width = header.size();
    return anyColumn;
}

enum class Damage { none, noColumns, openQuote };

// The layout of a file's text (after any byte order mark), in one pass that
// reads the header row and then only the ISBN column of the other rows,
// looking for the keys asked about: nothing is kept of the other rows.
std::variant<Layout, Damage> fileLayout(QByteArrayView text, const QSet<QByteArray> &asked)
{
    std::string key;
    Layout layout;
    layout.separator = separatorOfFirstLine(text);
    bool atHeader = true;
    bool hasColumns = false;
    qsizetype isbnColumn = -1;
    const bool openQuote = scanRows(text, layout.separator, [&](const std::vector<Span> &fields) {
        if (atHeader) {
            atHeader = false;
            hasColumns = readHeader(text, fields, layout);
            isbnColumn = hasColumns ? layout.columns[7] : -1;
        } else if (isbnColumn >= 0 && qsizetype(fields.size()) > isbnColumn) {
            isbnKey(text, fields[size_t(isbnColumn)], key);
            const auto size = qsizetype(key.size());
            if (asked.contains(QByteArray::fromRawData(key.data(), size)))
                layout.knownKeys.insert(QByteArray(key.data(), size));
        }
    });
    if (!hasColumns)
        return Damage::noColumns;
    // A file cut off inside a quoted field: new rows would land inside it.
    if (openQuote)
        return Damage::openQuote;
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
    return joinedLine(fields, QLatin1Char(layout.separator), true);
}

} // namespace

QString Failure::description() const
{
    switch (m_kind) {
    case Kind::notText:
        return QCoreApplication::translate(
            "CSVFile", "That file can't be read as UTF-8 text, so Varnelo can't add to it.");
    case Kind::cutOff:
        return QCoreApplication::translate(
            "CSVFile",
            "The file ends inside a quoted field, as if it had been cut off. Varnelo doesn't "
            "add to a damaged file; repair it or choose another file.");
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
    return QLatin1Char(separatorOfFirstLine(text.toUtf8()));
}

Rows parse(const QString &text, QChar separator)
{
    const QByteArray bytes = text.toUtf8();
    Rows rows;
    scanRows(bytes, char(separator.unicode()), [&](const std::vector<Span> &fields) {
        QStringList row;
        for (const Span &field : fields)
            row.append(QString::fromUtf8(unquoted(bytes, field)));
        rows.append(row);
    });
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

std::variant<AppendResult, Failure> append(const QList<BookMetadata> &books, QByteArray file)
{
    // Any malformed sequence means the file is no text we may edit.
    if (!isStrictUTF8(file))
        return Failure::notText();
    const bool hadByteOrderMark = file.startsWith(byteOrderMark);
    const QByteArrayView text = QByteArrayView(file).sliced(hadByteOrderMark ? 3 : 0);
    QSet<QByteArray> asked;
    for (const BookMetadata &book : books)
        asked.insert(isbnKey(book.isbn).toLatin1());
    std::variant<Layout, Damage> found =
        holdsOnlyWhitespace(text) ? emptyFileLayout() : fileLayout(text, asked);
    if (const Damage *damage = std::get_if<Damage>(&found))
        return *damage == Damage::openQuote ? Failure::cutOff() : Failure::noColumns();
    const Layout &layout = std::get<Layout>(found);
    const QString newline = text.contains("\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");

    QStringList lines;
    if (layout.writeHeader)
        lines.append(joinedLine(exportColumnTitles(), QLatin1Char(layout.separator), false));
    AppendResult result;
    for (const BookMetadata &book : books) {
        if (layout.knownKeys.contains(isbnKey(book.isbn).toLatin1())) {
            ++result.skipped;
            continue;
        }
        lines.append(bookLine(book, layout));
        ++result.added;
    }
    if (result.added == 0) {
        result.data = std::move(file);
        return result;
    }

    QByteArray tail;
    if (!text.isEmpty() && text.back() != '\n' && text.back() != '\r')
        tail += newline.toLatin1();
    if (text.isEmpty() && !hadByteOrderMark)
        tail += byteOrderMark;
    tail += (lines.join(newline) + newline).toUtf8();
    // The new rows after the existing bytes. Room is made first: reserve()
    // grows a buffer no one else holds in place, where append() would copy.
    result.data = std::move(file);
    result.data.reserve(result.data.size() + tail.size());
    result.data.append(tail);
    return result;
}

} // namespace CSVFile
