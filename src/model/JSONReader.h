#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// Reads one JSON text held in memory value by value, without building a
// tree, and takes exactly the texts nlohmann-json's parser takes: RFC 8259
// with strict UTF-8 in strings and no number beyond the largest double, a
// leading byte order mark allowed, a NUL byte after the values read as the
// end of the text. Any syntax error stops the reader for good: every call
// after it fails, and failed() tells it apart from a value of the wrong
// kind.
//
// A container is read by entering it, then calling nextKey() or
// nextElement() until it returns false, reading (or skipping) exactly one
// value after each true.
class JSONReader
{
public:
    enum class Kind { object, array, string, number, boolean, null, invalid };

    // A number as nlohmann-json holds it: an unsigned integer when it is one
    // that fits, else a signed integer that fits, else a double.
    struct Number
    {
        enum class Type { unsignedInteger, integer, floating };
        Type type = Type::unsignedInteger;
        std::uint64_t unsignedValue = 0;
        std::int64_t integerValue = 0;
        double floatValue = 0;

        double toDouble() const;
    };

    explicit JSONReader(QByteArrayView text);

    // The kind of the next value, from its first byte; nothing is consumed.
    // A byte no value starts with is a syntax error.
    Kind peek();

    // Enter the object or array that comes next; false (nothing consumed)
    // when the next value is of another kind.
    bool enterObject() { return enter(Kind::object); }
    bool enterArray() { return enter(Kind::array); }
    // Moves to the next member of the object entered last and gives its key
    // (valid until the next call); false at the object's end.
    bool nextKey(QByteArrayView &key);
    // Moves to the next element of the array entered last; false at its end.
    bool nextElement();

    // What the last occurrence of an object's key held: a later occurrence
    // replaces an earlier one, as when the object is read into a tree.
    enum class Field { absent, good, bad };

    // The next value when it is of that kind; false (nothing consumed) when
    // it is of another.
    bool readString(QString &text);
    bool readNumber(Number &number);
    bool readNull();
    // A string, or null for none.
    bool readOptionalString(std::optional<QString> &text);
    // Reads over the next value, whatever its kind, checking its syntax.
    void skipValue();
    // Reads over a value of a kind its key cannot hold: the key is bad.
    Field skipBad();

    // No syntax error was met and only whitespace follows the values read.
    bool finished();
    bool failed() const { return m_failed; }

private:
    bool enter(Kind container);
    bool fail();
    void skipWhitespace();
    bool expect(char c);
    bool scanString(QByteArrayView &bytes);
    bool scanEscape(const char *&p);
    bool scanNumber(Number *number);
    bool scanLiteral(const char *word, qsizetype length);

    const char *m_pos;
    const char *m_end;
    // A container was just entered: its first member or element comes
    // without a comma before it.
    bool m_first = false;
    bool m_failed = false;
    std::string m_decoded; // a string with escapes, decoded
};
