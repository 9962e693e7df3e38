// The fast reading of a sheet: ordinary sheet XML (UTF-8, elements,
// attributes, comments, character and predefined entity references) read
// straight from its bytes, checked as strictly as the XML parser checks it.
// Anything else (a DTD, CDATA, processing instructions, other encodings,
// names beyond ASCII, characters XML forbids) and every error make it give up,
// and the parser reads the sheet instead: the results never differ.

#include "export/SheetScan.h"

#include <QString>

#include <array>
#include <vector>

namespace XLSX {
namespace {

using Byte = unsigned char;

// The four whitespace bytes XML allows between markup.
bool isSpace(Byte c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Only ASCII name characters are accepted; a name with any other byte fails the read and leaves
// the sheet to the parser.
bool isNameStart(Byte c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameByte(Byte c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The Char range of XML 1.0; character references outside it are refused.
bool isXMLCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// A short attribute value as UTF-16 without allocating.
class Wide
{
public:
    explicit Wide(QByteArrayView bytes)
    {
        // Values of up to 64 ASCII bytes are widened into the fixed buffer; a longer one, or one
        // with a byte of 0x80 or more, is decoded into m_text. The view points into the object's
        // own storage, so it holds only while the object lives.
        bool ascii = bytes.size() <= qsizetype(m_units.size());
        for (qsizetype i = 0; ascii && i < bytes.size(); ++i) {
            ascii = Byte(bytes[i]) < 0x80;
            m_units[std::size_t(i)] = char16_t(Byte(bytes[i]));
        }
        if (ascii) {
            m_view = QStringView(m_units.data(), bytes.size());
        } else {
            m_text = QString::fromUtf8(bytes);
            m_view = m_text;
        }
    }
    QStringView view() const { return m_view; }

private:
    std::array<char16_t, 64> m_units; // only the units written are seen
    QString m_text;
    QStringView m_view;
};

} // namespace

class PlainSheetReader
{
public:
    PlainSheetReader(const QByteArray &bytes, SheetScan &scan)
        : m_p(reinterpret_cast<const Byte *>(bytes.constData()))
        , m_n(bytes.size())
        , m_scan(scan)
    { }

    bool read()
    {
        // m_i counts bytes from the very start, BOM included, so sheetDataEnd agrees with
        // byteOffset's results.
        if (startsWith("\xEF\xBB\xBF"))
            m_i = 3;
        // A declaration is read only as "<?xml" and a blank. Any other "<?" fails at the root
        // check, since '?' cannot start a name.
        if (startsWith("<?xml") && isSpace(at(m_i + 5)) && !declaration())
            return false;
        if (!misc() || at(m_i) != '<' || !isNameStart(at(m_i + 1)) || !element())
            return false;
        // Only whitespace and comments may follow the root element, and no byte may remain.
        return misc() && m_i == m_n;
    }

private:
    // Past the end it gives 0, a byte no test here accepts, so lookahead needs no bounds checks.
    Byte at(qsizetype k) const { return k < m_n ? m_p[k] : 0; }

    bool startsWith(QByteArrayView prefix) const
    {
        return m_n - m_i >= prefix.size()
            && std::equal(prefix.begin(), prefix.end(), m_p + m_i,
                          [](char a, Byte b) { return Byte(a) == b; });
    }

    bool skipSpaces()
    {
        const qsizetype from = m_i;
        while (m_i < m_n && isSpace(m_p[m_i]))
            ++m_i;
        // Reports whether anything was skipped, since an attribute must be preceded by a blank.
        return m_i > from;
    }

    // Whitespace and comments.
    bool misc()
    {
        for (;;) {
            skipSpaces();
            if (!startsWith("<!--"))
                return true;
            if (!comment())
                return false;
        }
    }

    bool comment()
    {
        // The first "--" after "<!--" must be followed by '>': "<!-- a -- b -->" is refused, as
        // XML forbids "--" inside a comment. An unclosed comment fails too.
        for (qsizetype j = m_i + 4; j + 1 < m_n; ++j) {
            if (m_p[j] == '-' && m_p[j + 1] == '-') {
                if (at(j + 2) != '>')
                    return false;
                m_i = j + 3;
                return true;
            }
        }
        return false;
    }

    // version="1.0", an encoding of UTF-8, a standalone of yes or no.
    bool declaration()
    {
        // The pseudo-attributes are taken only in XML's order. An optional one that is absent
        // restores m_i, because pseudoAttribute has already skipped blanks.
        m_i += 5;
        QByteArrayView value;
        if (!pseudoAttribute("version", value) || value != "1.0")
            return false;
        const qsizetype afterVersion = m_i;
        if (pseudoAttribute("encoding", value)) {
            if (value.compare("UTF-8", Qt::CaseInsensitive) != 0)
                return false;
        } else {
            m_i = afterVersion;
        }
        const qsizetype afterEncoding = m_i;
        if (pseudoAttribute("standalone", value)) {
            if (value != "yes" && value != "no")
                return false;
        } else {
            m_i = afterEncoding;
        }
        skipSpaces();
        if (!startsWith("?>"))
            return false;
        m_i += 2;
        return true;
    }

    bool pseudoAttribute(QByteArrayView name, QByteArrayView &value)
    {
        if (!skipSpaces() || !startsWith(name))
            return false;
        m_i += name.size();
        const Byte quote = openingQuote();
        if (!quote)
            return false;
        const qsizetype start = m_i;
        // The value also stops at '?', so an unclosed quote cannot run past "?>".
        while (m_i < m_n && m_p[m_i] != quote && m_p[m_i] != '?')
            ++m_i;
        if (at(m_i) != quote)
            return false;
        value = QByteArrayView(m_p + start, m_i - start);
        ++m_i;
        return true;
    }

    // '=' with optional blanks around it, then a quote, which is passed and
    // returned; 0 when they are not there.
    Byte openingQuote()
    {
        skipSpaces();
        if (at(m_i) != '=')
            return 0;
        ++m_i;
        skipSpaces();
        const Byte quote = at(m_i);
        if (quote != '"' && quote != '\'')
            return 0;
        ++m_i;
        return quote;
    }

    // An ASCII name with at most one colon, neither first nor last.
    bool name(QByteArrayView &out)
    {
        const qsizetype start = m_i;
        if (!isNameStart(at(m_i)))
            return false;
        int colons = 0;
        while (m_i < m_n && isNameByte(m_p[m_i]))
            colons += m_p[m_i++] == ':';
        out = QByteArrayView(m_p + start, m_i - start);
        return colons == 0 || (colons == 1 && out.front() != ':' && out.back() != ':');
    }

    // The local names the scan looks at, as the parser reports them.
    static QStringView known(QByteArrayView localName)
    {
        // Returns the same strings elementStarts compares with. Any other local name gets an empty
        // view, and the scan is not told about it.
        if (localName.size() == 1) {
            if (localName[0] == 'c')
                return u"c";
            if (localName[0] == 'v')
                return u"v";
            if (localName[0] == 't')
                return u"t";
        } else if (localName.size() == 3 && localName[0] == 'r' && localName[1] == 'o'
                   && localName[2] == 'w') {
            return u"row";
        }
        return {};
    }

    static QByteArrayView localOf(QByteArrayView qualified)
    {
        // A name holds at most one colon, so the part after it is the local name.
        const qsizetype colon = qualified.lastIndexOf(':');
        return colon < 0 ? qualified : qualified.sliced(colon + 1);
    }

    // The root element and everything in it.
    bool element()
    {
        if (!startTag())
            return false;
        // m_open holds the open elements' qualified names as views into the sheet bytes; the loop
        // ends when the root closes. Running out of bytes with an element open fails.
        while (!m_open.empty()) {
            if (m_i >= m_n)
                return false;
            if (m_p[m_i] != '<') {
                if (!text())
                    return false;
            } else if (at(m_i + 1) == '/') {
                if (!endTag())
                    return false;
            } else if (startsWith("<!--")) {
                if (!comment())
                    return false;
            } else if (!startTag()) {
                return false;
            }
        }
        return true;
    }

    bool startTag()
    {
        ++m_i;
        QByteArrayView qualified;
        if (!name(qualified))
            return false;
        // Left uninitialised: zeroing it took much of the time of a tag.
        struct Name
        {
            const Byte *bytes;
            qsizetype size;
        };
        std::array<Name, 16> names;
        std::size_t count = 0;
        QByteArrayView r;
        QByteArrayView t;
        bool empty = false;
        for (;;) {
            const bool spaced = skipSpaces();
            if (at(m_i) == '>') {
                ++m_i;
                break;
            }
            if (at(m_i) == '/') {
                if (at(m_i + 1) != '>')
                    return false;
                m_i += 2;
                empty = true;
                break;
            }
            QByteArrayView attribute;
            QByteArrayView value;
            bool plain = true;
            // An attribute needs a blank before it. A 17th attribute, a bad name or a bad value
            // fails the read and leaves the tag to the parser.
            if (!spaced || count == names.size() || !name(attribute)
                || !attributeValue(value, plain))
                return false;
            // A repeated attribute name in one tag is an XML error, so it fails here as in the
            // parser.
            for (std::size_t k = 0; k < count; ++k) {
                if (QByteArrayView(names[k].bytes, names[k].size) == attribute)
                    return false;
            }
            names[count++] = {reinterpret_cast<const Byte *>(attribute.data()), attribute.size()};
            // Values the parser would normalise are left to it.
            if (attribute.size() == 1 && (attribute[0] == 'r' || attribute[0] == 't')) {
                if (!plain)
                    return false;
                (attribute[0] == 'r' ? r : t) = value;
            }
        }
        // r and t are widened in temporaries that last until elementStarts returns; only a row
        // start can make it fail.
        const QStringView local = known(localOf(qualified));
        if (!local.isEmpty() && !m_scan.elementStarts(local, Wide(r).view(), Wide(t).view()))
            return false;
        // An empty tag is ended at once, as the parser reports both a start and an end for it.
        if (empty)
            ended(qualified);
        else
            m_open.push_back(qualified);
        return true;
    }

    // After the '=' (and blanks around it) comes a quoted value without '<',
    // its references sound. `plain`: no reference and no blank but spaces.
    bool attributeValue(QByteArrayView &value, bool &plain)
    {
        const Byte quote = openingQuote();
        if (!quote)
            return false;
        const qsizetype start = m_i;
        while (m_i < m_n && m_p[m_i] != quote) {
            const Byte c = m_p[m_i];
            // '<' is never allowed in an attribute value.
            if (c == '<')
                return false;
            if (c == '&') {
                plain = false;
                if (!reference(nullptr))
                    return false;
                continue;
            }
            // The parser would turn a tab, line feed or carriage return in a value into a space,
            // so such a value is not plain.
            plain = plain && (c == ' ' || !isSpace(c));
            ++m_i;
        }
        if (m_i >= m_n)
            return false;
        value = QByteArrayView(m_p + start, m_i - start);
        ++m_i;
        return true;
    }

    bool endTag()
    {
        m_i += 2;
        QByteArrayView qualified;
        if (!name(qualified))
            return false;
        skipSpaces();
        // The end tag must name the innermost open element byte for byte; blanks may precede its
        // '>'.
        if (at(m_i) != '>' || qualified != m_open.back())
            return false;
        ++m_i;
        m_open.pop_back();
        ended(qualified);
        return true;
    }

    void ended(QByteArrayView qualified)
    {
        const QStringView local = known(localOf(qualified));
        if (!local.isEmpty())
            m_scan.elementEnds(local);
        // m_i is just past the '>' or "/>" here, in bytes. As in readSheet, only the first
        // unprefixed sheetData is recorded.
        if (qualified == "sheetData" && !m_scan.m_sheetDataEnd)
            m_scan.m_sheetDataEnd = m_i;
    }

    // A predefined entity or a character reference naming an XML character;
    // its character goes to out when given.
    bool reference(QString *out)
    {
        qsizetype semicolon = m_i + 1;
        // The ';' must come within 13 bytes of '&', so the name is at most 12 bytes, as in
        // "#x10FFFF". A longer name fails the read and the parser decides.
        while (semicolon < m_n && semicolon - m_i <= 12 && m_p[semicolon] != ';')
            ++semicolon;
        if (at(semicolon) != ';')
            return false;
        const QByteArrayView name(m_p + m_i + 1, semicolon - m_i - 1);
        char32_t c = 0;
        if (name == "amp")
            c = '&';
        else if (name == "lt")
            c = '<';
        else if (name == "gt")
            c = '>';
        else if (name == "quot")
            c = '"';
        else if (name == "apos")
            c = '\'';
        else if (!characterReference(name, c))
            return false;
        if (out)
            out->append(QStringView(QChar::fromUcs4(c)));
        m_i = semicolon + 1;
        return true;
    }

    static bool characterReference(QByteArrayView name, char32_t &c)
    {
        if (name.size() < 2 || name[0] != '#')
            return false;
        // Only a lower-case x marks hex, as XML requires; "&#X41;" is refused.
        const bool hex = name[1] == 'x';
        const QByteArrayView digits = name.sliced(hex ? 2 : 1);
        if (digits.isEmpty())
            return false;
        std::uint32_t value = 0;
        for (const char d : digits) {
            int digit = -1;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f')
                digit = (d | 0x20) - 'a' + 10;
            // The limit is checked before each multiplication, so value stays below 0x1100000 and
            // cannot wrap. A last digit taking it past 0x10FFFF is caught by isXMLCharacter, as is
            // "&#0;".
            if (digit < 0 || value > 0x10FFFF)
                return false;
            value = value * (hex ? 16 : 10) + std::uint32_t(digit);
        }
        c = char32_t(value);
        return isXMLCharacter(c);
    }

    // Character data up to the next '<'. Only text the scan asks for is
    // decoded, with line ends normalised as the parser does.
    bool text()
    {
        // Text is decoded only inside a wanted v or t element. Other text is still checked for
        // references and "]]>" but not copied.
        const bool wanted = m_scan.wantsCharacters();
        m_text.clear();
        qsizetype run = m_i;
        // run marks the first byte not yet copied; flush copies up to m_i before a reference's
        // character or a line end is appended.
        const auto flush = [&] {
            if (wanted)
                m_text.append(
                    QString::fromUtf8(reinterpret_cast<const char *>(m_p + run), m_i - run));
        };
        while (m_i < m_n) {
            const Byte c = m_p[m_i];
            if (c == '<')
                break;
            if (c == '&') {
                flush();
                if (!reference(wanted ? &m_text : nullptr))
                    return false;
                run = m_i;
                continue;
            }
            // "]]>" outside CDATA is an XML error.
            if (c == ']' && at(m_i + 1) == ']' && at(m_i + 2) == '>')
                return false;
            // CR LF and a lone CR both become one LF, as in XML's line-end handling: "1\r\n2"
            // gives "1\n2".
            if (c == '\r') {
                flush();
                m_i += at(m_i + 1) == '\n' ? 2 : 1;
                if (wanted)
                    m_text.append(u'\n');
                run = m_i;
                continue;
            }
            ++m_i;
        }
        flush();
        // The whole run goes to the scan in one call; the parser may split it, but characters()
        // appends, so the result is the same.
        if (wanted)
            m_scan.characters(m_text);
        return true;
    }

    const Byte *m_p;
    qsizetype m_n;
    qsizetype m_i = 0;
    SheetScan &m_scan;
    std::vector<QByteArrayView> m_open;
    QString m_text;
};

// Relies on scan() having run isValidUTF8 on these bytes, since text() decodes runs without checks
// of its own.
bool SheetScan::readPlainSheet(const QByteArray &sheet)
{
    // Characters XML forbids are left to the parser.
    return m_plainCharacters && PlainSheetReader(sheet, *this).read();
}

} // namespace XLSX
