/*
 * Text helpers for the export writers. A generic filter drops characters chosen by a predicate
 * while keeping well-formed surrogate pairs, and XML escaping is built on top of it. Small
 * builders append indented lines and elements to an XML string; callers escape values before
 * handing them over.
 */
#include "export/ExportText.h"

namespace {

bool isXMLInvalid(char16_t unit)
{
    // Below U+0020, only tab, line feed and carriage return are kept. Surrogates are not judged
    // here; keptLengthAt handles them before calling the predicate.
    if (unit < 0x20)
        return unit != u'\t' && unit != u'\n' && unit != u'\r';
    return unit == 0xFFFE || unit == 0xFFFF;
}

// Length of the piece starting at i that stays: 2 for a surrogate pair, 1 for
// a kept character, 0 for an unpaired surrogate or a dropped character.
qsizetype keptLengthAt(const QString &text, qsizetype i, bool (*dropped)(char16_t))
{
    const char16_t unit = text[i].unicode();
    // A high surrogate stays only together with a low one right after it. At the end of the text,
    // or before anything else, it counts as unpaired.
    if (QChar::isHighSurrogate(unit))
        return i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()) ? 2 : 0;
    if (QChar::isLowSurrogate(unit) || dropped(unit))
        return 0;
    return 1;
}

} // namespace

QString ExportText::removing(const QString &text, bool (*dropped)(char16_t))
{
    qsizetype i = 0;
    // The first pass finds the first piece to drop. When there is none, the input is returned as
    // it is and nothing new is built.
    while (i < text.size()) {
        const qsizetype length = keptLengthAt(text, i, dropped);
        if (length == 0)
            break;
        i += length;
    }
    if (i == text.size())
        return text;

    // Example: "a", U+0001, "b" stops the first pass at 1, so kept starts as "a". The control
    // character is then skipped and "b" is appended.
    QString kept = text.left(i);
    kept.reserve(text.size());
    while (i < text.size()) {
        const qsizetype length = keptLengthAt(text, i, dropped);
        kept.append(text.constData() + i, length);
        // A dropped piece advances one unit, so after an unpaired high surrogate the next unit is
        // judged on its own.
        i += length == 0 ? 1 : length;
    }
    return kept;
}

QString ExportService::removingInvalidXMLCharacters(const QString &text)
{
    return ExportText::removing(text, isXMLInvalid);
}

QString ExportService::xmlEscaped(const QString &text)
{
    const QString clean = removingInvalidXMLCharacters(text);
    QString escaped;
    escaped.reserve(clean.size() + clean.size() / 8);
    for (const QChar c : clean) {
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        case u'"':
            escaped += QLatin1String("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString ExportText::authorText(const AuthorName &author)
{
    if (isCorporate(author))
        return author.familyName;
    return author.familyName + QLatin1String(", ") + author.givenName;
}

QString ExportText::decimal(std::int64_t number)
{
    return QString::number(static_cast<qint64>(number));
}

void ExportText::appendLine(QString &out, int indent, QStringView text)
{
    out.append(QString(indent, u' '));
    out.append(text);
    out.append(u'\n');
}

void ExportText::appendElement(QString &out, int indent, QLatin1String tag, QStringView content)
{
    const qsizetype space = tag.indexOf(QLatin1Char(' '));
    const QLatin1String name = space < 0 ? tag : tag.left(space);
    out.append(QString(indent, u' '));
    out.append(u'<').append(tag).append(u'>');
    out.append(content);
    out.append(QLatin1String("</")).append(name).append(QLatin1String(">\n"));
}
