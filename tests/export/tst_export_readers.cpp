// Public readers re-read what the writers produce: bibutils for the tagged,
// BibTeX and EndNote formats, yaz-marcdump for MARC, xmllint for every XML
// format, rapper for RDF and Python's json module for CSL JSON.

#include "BibliographicSamples.h"

#include "export/BibTeX.h"
#include "export/CSLJSON.h"
#include "export/EndNoteXML.h"
#include "export/ExportText.h"
#include "export/MARCExport.h"
#include "export/MODS.h"
#include "export/RDFFormats.h"
#include "export/TaggedFormats.h"

#include <QXmlStreamReader>

#include <algorithm>

using namespace Samples;
using namespace ExportService;

namespace {

// One record as a reader understood it.
struct SeenBook
{
    // The title, with any subtitle joined, as the reader reports it.
    QString title;
    // Author names in the reader's order, as "family, given" or as a single name.
    QStringList names;
    // ISBN strings exactly as printed.
    QStringList isbns;
};

// Joins with ": " only when there is a subtitle, so a title without one compares unchanged.
QString titleWithSubtitle(const QString &title, const QString &subtitle)
{
    return subtitle.isEmpty() ? title : title + u": "_qs + subtitle;
}

// The MODS that every bibutils reader prints.
QList<SeenBook> fromBibutils(const QByteArray &xml)
{
    QList<SeenBook> books;
    QXmlStreamReader reader(xml);
    // Namespace processing is turned off, so element names are compared without resolving any
    // namespace.
    reader.setNamespaceProcessing(false);
    // Only the first title and subTitle of each mods record are taken, so later titleInfo elements
    // in the same record don't replace them.
    QString title, subtitle, family, given, otherParts;
    bool inName = false;
    // Stops at the end of input or at a parse error; an error is reported after the loop rather
    // than stopping the test here.
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        const QStringView name = reader.name();
        if (reader.isStartElement()) {
            if (name == u"mods") {
                books.append(SeenBook());
                title.clear();
                subtitle.clear();
            } else if (name == u"title" && title.isEmpty()) {
                title = reader.readElementText();
            } else if (name == u"subTitle" && subtitle.isEmpty()) {
                subtitle = reader.readElementText();
            } else if (name == u"name") {
                inName = true;
                family.clear();
                given.clear();
                otherParts.clear();
            } else if (name == u"namePart" && inName) {
                const QStringView type = reader.attributes().value(u"type"_qs);
                const QString text = reader.readElementText();
                // Each name part goes to family, to given or to everything else, and repeated
                // parts of the same kind are joined by a space.
                QString &target = type == u"family" ? family
                    : type == u"given"              ? given
                                                    : otherParts;
                target += (target.isEmpty() ? QString() : u" "_qs) + text;
            } else if (name == u"identifier" && reader.attributes().value(u"type"_qs) == u"isbn") {
                books.last().isbns << reader.readElementText();
            }
        } else if (reader.isEndElement()) {
            if (name == u"name") {
                inName = false;
                // A name with no given part, such as a corporate one, is family and other parts
                // run together; otherwise it is "family, given".
                books.last().names
                    << (given.isEmpty() ? family + otherParts : family + u", "_qs + given);
            } else if (name == u"titleInfo" && books.last().title.isEmpty()) {
                books.last().title = titleWithSubtitle(title, subtitle);
            }
        }
    }
    if (reader.hasError())
        qWarning() << "reader output is not XML:" << reader.errorString();
    return books;
}

// MARCXML as yaz-marcdump prints it: 245 $a/$b, 020 $a and the name fields.
QList<SeenBook> fromMARCXML(const QByteArray &xml)
{
    QList<SeenBook> books;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    // The tag of the datafield being read, so each subfield knows which field it belongs to.
    QString tag;
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (!reader.isStartElement())
            continue;
        if (reader.name() == u"record") {
            books.append(SeenBook());
        } else if (reader.name() == u"datafield") {
            tag = reader.attributes().value(u"tag"_qs).toString();
        } else if (reader.name() == u"subfield") {
            const QString code = reader.attributes().value(u"code"_qs).toString();
            const QString text = reader.readElementText();
            SeenBook &book = books.last();
            // In 245 the $a text starts the title and every other subfield is added after a space.
            if (tag == u"245")
                book.title += code == u"a" ? text : u" "_qs + text;
            else if (tag == u"020")
                book.isbns << text;
            else if (QStringList {u"100"_qs, u"110"_qs, u"700"_qs, u"710"_qs}.contains(tag))
                book.names << text;
        }
    }
    if (reader.hasError())
        qWarning() << "reader output is not XML:" << reader.errorString();
    return books;
}

// Readers turn TeX quotes into typographic ones; compare without that.
QString plain(QString text)
{
    // Both sides of each comparison go through here, so typographic double and single quotes from
    // the readers match ASCII ones.
    text = canonical(text);
    for (const QChar quote : {u'“', u'”', u'„'})
        text.replace(quote, u'"');
    for (const QChar quote : {u'‘', u'’'})
        text.replace(quote, u'\'');
    return text;
}

// The words of a list of names, for formats that have no corporate form and
// so split "Example Society" into given and family names.
QStringList nameWords(const QStringList &names)
{
    QStringList words;
    // Splits on runs of spaces and commas, then sorts, so "Moreno, Ada" and "Ada Moreno" give the
    // same words.
    for (const QString &name : names)
        words << plain(name).split(QRegularExpression(u"[ ,]+"_qs), Qt::SkipEmptyParts);
    std::sort(words.begin(), words.end());
    return words;
}

// The names the writers are expected to produce: invalid XML characters removed and, for the TeX
// formats, braces turned into parentheses as the BibTeX writer does.
QStringList authorNames(const BookMetadata &book, bool braces)
{
    QStringList names;
    for (const AuthorName &author : book.authors) {
        QString name = removingInvalidXMLCharacters(ExportText::authorText(author));
        if (braces)
            name.replace(u'{', u'(').replace(u'}', u')');
        names << name;
    }
    return names;
}

// The same cleaning for titles, then plain() so quotes compare as readers print them.
QString readable(const QString &text, bool braces)
{
    QString clean = removingInvalidXMLCharacters(text);
    if (braces)
        clean.replace(u'{', u'(').replace(u'}', u')');
    return plain(clean);
}

// Formats a list of text as the writer for format name writes them.
QByteArray written(const QString &format, const QList<BookMetadata> &books)
{
    // Only marc and json produce bytes directly; every other format is text encoded as UTF-8.
    if (format == u"ris")
        return ris(books).toUtf8();
    if (format == u"refer")
        return refer(books).toUtf8();
    if (format == u"wos")
        return webOfScience(books).toUtf8();
    if (format == u"bibtex")
        return bibtex(books).toUtf8();
    if (format == u"biblatex")
        return biblatex(books).toUtf8();
    if (format == u"endnote")
        return endnoteXML(books).toUtf8();
    if (format == u"mods")
        return mods(books).toUtf8();
    if (format == u"marcxml")
        return marcxml(books).toUtf8();
    if (format == u"marc")
        return marc(books);
    if (format == u"zotero")
        return zoteroRDF(books).toUtf8();
    if (format == u"bibo")
        return bibliontology(books).toUtf8();
    if (format == u"dc")
        return dublinCore(books).toUtf8();
    if (format == u"json")
        return cslJSON(books);
    // Any other name falls through to the ContextObject writer, which the xmllint test reaches
    // with ctx.
    return contextObject(books).toUtf8();
}

QList<BookMetadata> withHostile()
{
    // The sample dozen plus hostile(), for the formats expected to carry it.
    return dozen() << hostile();
}

// Decodes the \uXXXX and \UXXXXXXXX escapes of an N-Triples literal.
QString fromNTriples(const QByteArray &literal)
{
    QString text = QString::fromUtf8(literal);
    static const QRegularExpression escape(u"\\\\(u[0-9A-F]{4}|U[0-9A-F]{8}|.)"_qs);
    QString decoded;
    qsizetype last = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        decoded += text.mid(last, match.capturedStart() - last);
        const QString code = match.captured(1);
        if (code.size() > 1)
            decoded += QString::fromUcs4(
                std::array<char32_t, 1> {char32_t(code.mid(1).toUInt(nullptr, 16))}.data(), 1);
        else
            decoded += code == u"n" ? u"\n"_qs
                : code == u"r"      ? u"\r"_qs
                : code == u"t"      ? u"\t"_qs
                                    : code;
        // Text between escapes is copied unchanged.
        last = match.capturedEnd();
    }
    return decoded + text.mid(last);
}

} // namespace

class TestExportReaders : public QObject
{
    Q_OBJECT

private:
    // A single temporary directory passed to every runReader call.
    QTemporaryDir dir;

    // Checks count and order first, then for each book the title after plain(), the names either
    // as sorted words when personalForms is set or exactly, and the ISBN list only when the reader
    // reports ISBNs.
    void compareSeen(const QList<SeenBook> &seen, const QList<BookMetadata> &books, bool braces,
                     bool isbnRead, bool personalForms)
    {
        QCOMPARE(seen.size(), books.size());
        for (qsizetype i = 0; i < books.size(); ++i) {
            const BookMetadata &book = books[i];
            QCOMPARE(plain(seen[i].title), readable(book.fullTitle(), braces));
            const QStringList expectedNames = authorNames(book, braces);
            if (personalForms)
                QCOMPARE(nameWords(seen[i].names), nameWords(expectedNames));
            else
                QCOMPARE(seen[i].names, expectedNames);
            if (isbnRead)
                QCOMPARE(seen[i].isbns, QStringList {book.isbn});
        }
    }

private Q_SLOTS:
    void bibutilsReadsEveryBook_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("hostileBook");
        QTest::addColumn<bool>("braces");
        QTest::addColumn<bool>("isbnRead");
        // hostileBook adds the hostile sample only for formats expected to carry it, and braces
        // marks the TeX formats, whose writers replace braces.
        QTest::newRow("RIS") << u"ris"_qs << u"ris2xml"_qs << false << false << true;
        QTest::newRow("Refer/BibIX") << u"refer"_qs << u"end2xml"_qs << false << false << true;
        // isi2xml reads no ISBN from BN lines.
        QTest::newRow("Web of Science") << u"wos"_qs << u"isi2xml"_qs << false << false << false;
        QTest::newRow("BibTeX") << u"bibtex"_qs << u"bib2xml"_qs << true << true << true;
        QTest::newRow("BibLaTeX") << u"biblatex"_qs << u"biblatex2xml"_qs << true << true << true;
        QTest::newRow("EndNote XML") << u"endnote"_qs << u"endx2xml"_qs << true << false << true;
    }
    void bibutilsReadsEveryBook()
    {
        QFETCH(QString, format);
        QFETCH(QString, reader);
        QFETCH(bool, hostileBook);
        QFETCH(bool, braces);
        QFETCH(bool, isbnRead);
        // Skips rather than fails when the tool is not installed.
        if (QStandardPaths::findExecutable(reader).isEmpty())
            QSKIP(qPrintable(reader
                             + u" is not installed (bibutils; scripts/bootstrap installs it)"_qs));
        const QList<BookMetadata> books = hostileBook ? withHostile() : dozen();
        const ReaderRun run =
            runReader(dir, reader, {}, written(format, books), u"in."_qs + format);
        QCOMPARE(run.exitCode, 0);
        // The bibutils tools report their reference count on stderr, and it must match the number
        // of books written.
        QVERIFY2(
            run.errors.contains("Processed " + QByteArray::number(books.size()) + " references"),
            run.errors.constData());
        // personalForms is set because these formats have no corporate form and the readers may
        // split a corporate name into given and family names.
        compareSeen(fromBibutils(run.output), books, braces, isbnRead, true);
    }

    void yazReadsMARC_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("input");
        QTest::newRow("ISO 2709") << u"marc"_qs << u"marc"_qs;
        QTest::newRow("MARCXML") << u"marcxml"_qs << u"marcxml"_qs;
    }
    void yazReadsMARC()
    {
        REQUIRE_READER("yaz-marcdump");
        QFETCH(QString, format);
        QFETCH(QString, input);
        const QList<BookMetadata> books = withHostile();
        // yaz-marcdump reads the given input format and prints MARCXML on stdout.
        const ReaderRun run =
            runReader(dir, u"yaz-marcdump"_qs, {u"-i"_qs, input, u"-o"_qs, u"marcxml"_qs},
                      written(format, books), u"in."_qs + format);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.errors.isEmpty(), run.errors.constData());
        QVERIFY(!run.output.contains("<!--"));
        const QList<SeenBook> seen = fromMARCXML(run.output);
        QCOMPARE(seen.size(), books.size());
        for (qsizetype i = 0; i < books.size(); ++i) {
            const BookMetadata &book = books[i];
            const QString subtitle = book.subtitle.value_or(QString());
            // MARC keeps " : " between title and subtitle, unlike the ": " used in the other
            // comparisons.
            const QString title =
                subtitle.isEmpty() ? book.title : book.title + u" : "_qs + subtitle;
            QCOMPARE(seen[i].title, removingInvalidXMLCharacters(title));
            QCOMPARE(seen[i].names, authorNames(book, false));
            QCOMPARE(seen[i].isbns, QStringList {book.isbn});
        }
    }

    void xmllintAcceptsEveryXMLFormat_data()
    {
        QTest::addColumn<QString>("format");
        for (const char *format : {"mods", "marcxml", "endnote", "zotero", "bibo", "dc", "ctx"})
            QTest::newRow(format) << QString::fromLatin1(format);
    }
    void xmllintAcceptsEveryXMLFormat()
    {
        REQUIRE_READER("xmllint");
        QFETCH(QString, format);
        // --noout stops xmllint from echoing the document, so any text on stderr means the XML was
        // rejected or warned about.
        const ReaderRun run = runReader(dir, u"xmllint"_qs, {u"--noout"_qs},
                                        written(format, withHostile()), u"in.xml"_qs);
        QVERIFY2(run.errors.isEmpty(), run.errors.constData());
        QCOMPARE(run.exitCode, 0);
    }

    void rapperCountsTriples_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("triples");
        QTest::addColumn<QByteArray>("titlePredicate");
        // Two books: a full one with a person and an organization as authors,
        // and one whose optional fields are all present but empty.
        QTest::newRow("Zotero RDF")
            << u"zotero"_qs << 42 << QByteArray("http://purl.org/dc/elements/1.1/title");
        QTest::newRow("Bibliontology RDF")
            << u"bibo"_qs << 30 << QByteArray("http://purl.org/dc/terms/title");
        QTest::newRow("Dublin Core RDF")
            << u"dc"_qs << 17 << QByteArray("http://purl.org/dc/elements/1.1/title");
    }
    void rapperCountsTriples()
    {
        REQUIRE_READER("rapper");
        QFETCH(QString, format);
        QFETCH(int, triples);
        QFETCH(QByteArray, titlePredicate);
        // The count run uses exactly these two books, so the expected triple numbers depend on
        // this author list.
        BookMetadata full = dozen().first();
        full.authors = {person(u"Ada"_qs, u"Moreno"_qs), corporate(u"Example Society"_qs)};
        // -c makes rapper only count triples, reporting the number on stderr.
        const ReaderRun count = runReader(dir, u"rapper"_qs, {u"-i"_qs, u"rdfxml"_qs, u"-c"_qs},
                                          written(format, {full, emptyFields()}), u"two.rdf"_qs);
        QCOMPARE(count.exitCode, 0);
        QVERIFY2(count.errors.contains("returned " + QByteArray::number(triples) + " triples"),
                 count.errors.constData());

        const QList<BookMetadata> books = withHostile();
        const ReaderRun run =
            runReader(dir, u"rapper"_qs, {u"-i"_qs, u"rdfxml"_qs, u"-o"_qs, u"ntriples"_qs},
                      written(format, books), u"all.rdf"_qs);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.errors.contains("Error") && !run.errors.contains("Warning"),
                 run.errors.constData());
        QStringList titles;
        QStringList subjects;
        for (const QByteArray &line : run.output.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            // Keeps lines whose predicate is the format's title predicate; the literal runs from
            // the first to the last double quote, which leaves out any language tag or datatype
            // after it.
            if (parts.size() < 3 || parts[1] != '<' + titlePredicate + '>')
                continue;
            subjects << QString::fromUtf8(parts[0]);
            const qsizetype open = line.indexOf('"');
            titles << fromNTriples(line.mid(open + 1, line.lastIndexOf('"') - open - 1));
        }
        QCOMPARE(titles.size(), books.size());
        for (qsizetype i = 0; i < books.size(); ++i) {
            QCOMPARE(titles[i], removingInvalidXMLCharacters(books[i].fullTitle()));
            // Titles must come out in the order the books were written, each with its urn:isbn
            // subject.
            QCOMPARE(subjects[i], u"<urn:isbn:"_qs + books[i].isbn + u'>');
        }
    }

    void pythonReadsCSLJSON()
    {
        REQUIRE_READER("python3");
        const QList<BookMetadata> books = dozen();
        // Prints one JSON line per item holding the title, the ISBN and the names, each name taken
        // as the literal or as "family, given".
        const QString script = u"import json, sys\n"
                               "items = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                               "for item in items:\n"
                               "    names = [a.get('literal') or a['family'] + ', ' + a['given'] "
                               "for a in item.get('author', [])]\n"
                               "    print(json.dumps([item['title'], item['ISBN'], names]))\n"_qs;
        const ReaderRun run = runReader(dir, u"python3"_qs, {u"-c"_qs, script},
                                        written(u"json"_qs, books), u"books.json"_qs);
        QVERIFY2(run.exitCode == 0, run.errors.constData());
        // trimmed drops the final newline, so the split gives exactly one line per book.
        const QList<QByteArray> lines = run.output.trimmed().split('\n');
        QCOMPARE(lines.size(), books.size());
        for (qsizetype i = 0; i < books.size(); ++i) {
            const nlohmann::json seen = nlohmann::json::parse(lines[i].toStdString());
            QCOMPARE(BookJSON::fromUTF8(seen[0]), books[i].fullTitle());
            QCOMPARE(BookJSON::fromUTF8(seen[1]), books[i].isbn);
            QStringList names;
            for (const auto &name : seen[2])
                names << BookJSON::fromUTF8(name);
            QCOMPARE(names, authorNames(books[i], false));
        }
    }
};

QTEST_GUILESS_MAIN(TestExportReaders)
#include "tst_export_readers.moc"
