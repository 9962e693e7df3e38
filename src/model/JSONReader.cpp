/*
 * A forward-only pull reader over JSON text held in a byte view. The caller peeks at the next
 * value, enters objects and arrays, walks them with nextKey and nextElement, and reads or skips
 * each value before asking for the next one. Any syntax error goes through fail(), which marks the
 * reader failed and moves to the end of the text, so a caller can check failed() once after
 * reading. Keys and strings come back as views into the text, or into m_decoded when escapes were
 * decoded; such a view lasts only until the next escaped string is scanned.
 */
#include "JSONReader.h"

#include "UTF8Sequence.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    // Returns -1 for a byte that is not a hex digit, which scanEscape rejects.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUTF8(std::string &out, char32_t c)
{
    // Encodes by range, e.g. U+00E9 becomes C3 A9. Surrogate code points never arrive here,
    // because scanEscape pairs or rejects them.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// strtod as the "C" locale reads numbers, whatever the user's locale: the
// rounding (and the infinity beyond the largest double) nlohmann-json gives.
double parseDouble(const char *begin, const char *end)
{
    // Created once and kept for the life of the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // Copied to get the NUL-terminated string strtod_l needs; the number's end inside the text is
    // not terminated.
    const std::string text(begin, end);
    return strtod_l(text.c_str(), nullptr, c);
}

} // namespace

double JSONReader::Number::toDouble() const
{
    switch (type) {
    case Type::unsignedInteger:
        return double(unsignedValue);
    case Type::integer:
        return double(integerValue);
    case Type::floating:
        break;
    }
    // Integer types convert directly; the floating case falls out of the switch to the stored
    // double.
    return floatValue;
}

JSONReader::JSONReader(QByteArrayView text)
    : m_pos(text.data())
    , m_end(text.data() + text.size())
{
    // A byte order mark may lead; a first byte of one that is not followed
    // by the rest of it is an error.
    if (m_pos < m_end && uchar(*m_pos) == 0xEF) {
        // Fewer than three bytes, or a 0xEF followed by other bytes, fails the reader before any
        // read.
        if (m_end - m_pos < 3 || uchar(m_pos[1]) != 0xBB || uchar(m_pos[2]) != 0xBF)
            fail();
        else
            m_pos += 3;
    }
}

bool JSONReader::fail()
{
    m_failed = true;
    // Jumping to the end makes later peeks, expects and scans see no more input; returning false
    // lets callers write return fail().
    m_pos = m_end;
    return false;
}

void JSONReader::skipWhitespace()
{
    while (m_pos < m_end && (*m_pos == ' ' || *m_pos == '\n' || *m_pos == '\r' || *m_pos == '\t'))
        ++m_pos;
}

bool JSONReader::expect(char c)
{
    skipWhitespace();
    if (m_pos == m_end || *m_pos != c)
        return fail();
    ++m_pos;
    return true;
}

JSONReader::Kind JSONReader::peek()
{
    // Classifies the next value by its first byte only and consumes nothing. Literals are spelled
    // out later by skipValue, and at the end of the text the reader fails.
    skipWhitespace();
    if (m_pos == m_end) {
        fail();
        return Kind::invalid;
    }
    switch (*m_pos) {
    case '{':
        return Kind::object;
    case '[':
        return Kind::array;
    case '"':
        return Kind::string;
    case 't':
    case 'f':
        return Kind::boolean;
    case 'n':
        return Kind::null;
    default:
        if (*m_pos == '-' || isDigit(*m_pos))
            return Kind::number;
    }
    fail();
    return Kind::invalid;
}

bool JSONReader::enter(Kind container)
{
    if (peek() != container)
        return false;
    ++m_pos;
    // The first key or element needs no leading comma.
    m_first = true;
    return true;
}

bool JSONReader::nextKey(QByteArrayView &key)
{
    skipWhitespace();
    // m_first is set false because the object just ended was itself a value in its parent, so the
    // parent's next key or element must start with a comma.
    if (m_pos < m_end && *m_pos == '}') {
        ++m_pos;
        m_first = false;
        return false;
    }
    // Members need a comma between them, and a key string must follow it, so a trailing comma as
    // in {"a":1,} fails. Returns false both at the end and on error; failed() tells the two apart.
    if (!m_first && !expect(','))
        return false;
    skipWhitespace();
    if (m_pos == m_end || *m_pos != '"' || !scanString(key))
        return fail();
    m_first = false;
    return expect(':');
}

bool JSONReader::nextElement()
{
    skipWhitespace();
    if (m_pos < m_end && *m_pos == ']') {
        ++m_pos;
        m_first = false;
        return false;
    }
    // After a comma, true is returned without looking for an element; in [1,] the next read then
    // meets ] and fails in peek.
    if (!m_first && !expect(','))
        return false;
    m_first = false;
    return true;
}

bool JSONReader::readString(QString &text)
{
    QByteArrayView bytes;
    if (peek() != Kind::string || !scanString(bytes))
        return false;
    // scanString has already checked that the bytes are valid UTF-8.
    text = QString::fromUtf8(bytes);
    return true;
}

bool JSONReader::readNumber(Number &number)
{
    return peek() == Kind::number && scanNumber(&number);
}

bool JSONReader::readNull()
{
    if (peek() != Kind::null)
        return false;
    // peek saw only an n; skipValue checks that the word is exactly null and fails the reader
    // otherwise.
    skipValue();
    return true;
}

bool JSONReader::readOptionalString(std::optional<QString> &text)
{
    if (readNull()) {
        text.reset();
        return true;
    }
    QString value;
    if (!readString(value))
        return false;
    text = std::move(value);
    return true;
}

JSONReader::Field JSONReader::skipBad()
{
    skipValue();
    return Field::bad;
}

void JSONReader::skipValue()
{
    // Containers still open, innermost last: no recursion, however deep.
    std::string open;
    // open holds a brace or bracket for each container entered. Each pass reads one value, then
    // the inner loop moves to the next key or element and closes finished containers. Tracing
    // [1,[2]]: enter, 1, comma, enter, 2, both brackets close, open empties and the loop ends.
    do {
        QByteArrayView scratch;
        switch (peek()) {
        case Kind::object:
            enterObject();
            open += '{';
            break;
        case Kind::array:
            enterArray();
            open += '[';
            break;
        case Kind::string:
            scanString(scratch);
            break;
        case Kind::number:
            scanNumber(nullptr);
            break;
        case Kind::boolean:
            if (!scanLiteral("true", 4) && !scanLiteral("false", 5))
                fail();
            break;
        case Kind::null:
            if (!scanLiteral("null", 4))
                fail();
            break;
        // peek has already failed the reader.
        case Kind::invalid:
            return;
        }
        // On to the next value, leaving the containers that end here.
        while (!open.empty() && !m_failed) {
            // True means a further value is waiting, which the outer loop then reads; false means
            // the container closed or the reader failed, and the container is popped.
            if (open.back() == '{' ? nextKey(scratch) : nextElement())
                break;
            open.pop_back();
        }
    } while (!open.empty() && !m_failed);
}

bool JSONReader::finished()
{
    skipWhitespace();
    // nlohmann-json takes a NUL byte for the end of the text.
    return !m_failed && (m_pos == m_end || *m_pos == '\0');
}

// The string at m_pos, its opening quote included. The bytes between the
// quotes are given as they stand when they hold no escape, else decoded.
bool JSONReader::scanString(QByteArrayView &bytes)
{
    // Precondition: m_pos is on the opening quote, which is skipped here.
    const char *const start = ++m_pos;
    const char *p = start;
    bool escaped = false;
    while (p < m_end) {
        const auto c = uchar(*p);
        if (c == '"') {
            bytes = escaped ? QByteArrayView(m_decoded) : QByteArrayView(start, p);
            m_pos = p + 1;
            return true;
        }
        // Raw control bytes are not allowed inside JSON strings.
        if (c < 0x20)
            return fail();
        if (c == '\\') {
            // At the first escape the plain bytes so far are copied into m_decoded; from then on
            // every byte is appended there.
            if (!escaped)
                m_decoded.assign(start, p);
            escaped = true;
            if (!scanEscape(p))
                return fail();
            continue;
        }
        const int length =
            c < 0x80 ? 1 : utf8SequenceLength(reinterpret_cast<const uchar *>(p), m_end - p);
        if (length == 0)
            return fail();
        if (escaped)
            m_decoded.append(p, length);
        p += length;
    }
    // The text ended before the closing quote.
    return fail();
}

// The escape at p (its backslash), decoded onto m_decoded. A \u escape of a
// high surrogate must be followed by one of a low surrogate.
bool JSONReader::scanEscape(const char *&p)
{
    // Needs the backslash and one more byte; on return p is past the whole escape.
    if (m_end - p < 2)
        return false;
    const char kind = p[1];
    p += 2;
    switch (kind) {
    case '"':
    case '\\':
    case '/':
        m_decoded += kind;
        return true;
    case 'b':
        m_decoded += '\b';
        return true;
    case 'f':
        m_decoded += '\f';
        return true;
    case 'n':
        m_decoded += '\n';
        return true;
    case 'r':
        m_decoded += '\r';
        return true;
    case 't':
        m_decoded += '\t';
        return true;
    case 'u':
        break;
    default:
        return false;
    }
    // Reads four hex digits, returning -1 when the text is too short or a digit is not hex.
    const auto unit = [this, &p]() -> int {
        if (m_end - p < 4)
            return -1;
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(p[i]);
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        p += 4;
        return value;
    };
    const int first = unit();
    // A low surrogate may not come first.
    if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF))
        return false;
    char32_t code = char32_t(first);
    if (first >= 0xD800 && first <= 0xDBFF) {
        if (m_end - p < 2 || p[0] != '\\' || p[1] != 'u')
            return false;
        p += 2;
        const int second = unit();
        // A -1 from unit is rejected here as well, since it is below 0xDC00.
        if (second < 0xDC00 || second > 0xDFFF)
            return false;
        code = 0x10000 + ((char32_t(first) - 0xD800) << 10) + (char32_t(second) - 0xDC00);
    }
    appendUTF8(m_decoded, code);
    return true;
}

// The number at m_pos: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool JSONReader::scanNumber(Number *number)
{
    const char *const start = m_pos;
    const char *p = m_pos;
    const auto digits = [&p, this] {
        const char *const first = p;
        while (p < m_end && isDigit(*p))
            ++p;
        return p > first;
    };
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // A leading 0 stands alone: in 01 only the 0 is taken, and the 1 is left for the next read.
    if (p < m_end && *p == '0')
        ++p;
    else if (!digits())
        return fail();
    bool integral = true;
    if (p < m_end && *p == '.') {
        ++p;
        integral = false;
        if (!digits())
            return fail();
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        integral = false;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (!digits())
            return fail();
    }
    // The position moves past the number before conversion.
    m_pos = p;
    Number read;
    // An integer too large for its type is read as a double.
    if (integral && !negative) {
        read.type = Number::Type::unsignedInteger;
        // A from_chars out-of-range failure, e.g. on 18446744073709551616, sends the integer down
        // the floating path.
        integral = std::from_chars(start, p, read.unsignedValue).ec == std::errc();
    } else if (integral) {
        read.type = Number::Type::integer;
        integral = std::from_chars(start, p, read.integerValue).ec == std::errc();
    }
    if (!integral) {
        // One beyond the largest double is an error, wherever it stands.
        read.type = Number::Type::floating;
        read.floatValue = parseDouble(start, p);
        // For example, 1e400 parses to infinity and fails the reader.
        if (!std::isfinite(read.floatValue))
            return fail();
    }
    // skipValue passes null to check a number without keeping it.
    if (number)
        *number = read;
    return true;
}

bool JSONReader::scanLiteral(const char *word, qsizetype length)
{
    // Only the word's bytes are compared, so in trueX the X is left for the next read to reject.
    if (m_end - m_pos < length || QByteArrayView(m_pos, length) != QByteArrayView(word, length))
        return false;
    m_pos += length;
    return true;
}
