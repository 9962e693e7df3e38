/*
 * Checks the XML-based bibliographic exports: the shared text escaper, whole documents for two
 * books against stored expected files, the empty form of each document, and details such as FOAF
 * agents, publisher places, ISBN elements and the context object's timestamp. The document helper
 * picks an exporter by a short format name. The context object gets a fake clock there so its
 * output stays fixed, and only contextObjectTakesTheTimeOnce lets it read the real clock.
 */
#include "BibliographicSamples.h"
#include "FakeClock.h"

#include "export/EndNoteXML.h"
#include "export/ExportText.h"
#include "export/MODS.h"
#include "export/RDFFormats.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Samples;
using namespace ExportService;

namespace {

// Returns one fully filled sample with a personal and a corporate author, followed by a record of
// empty fields, so each exporter shows both its fullest and its sparsest output.
QList<BookMetadata> twoBooks()
{
    BookMetadata full = dozen().first();
    full.authors = {person(u"Ada"_qs, u"Moreno"_qs), corporate(u"Example Society"_qs)};
    return {full, emptyFields()};
}

// Reads an expected file from the directory set at build time. If the file can't be opened, the
// returned text names it, so the comparison fails and shows which file was meant.
QString expectedFile(const QString &name)
{
    QFile file(QStringLiteral(VARNELO_EXPORT_EXPECTED_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return u"(missing %1)"_qs.arg(name);
    return QString::fromUtf8(file.readAll());
}

const QDateTime exportTime(QDate(2026, 12, 15), QTime(3, 29, 37, 412), Qt::UTC);

// Any name not listed, ctx included, falls through to the context object. It is fed a FakeClock
// set to exportTime, so its timestamps match the stored file.
QString document(const QString &format, const QList<BookMetadata> &books)
{
    if (format == u"mods")
        return mods(books);
    if (format == u"endnote")
        return endnoteXML(books);
    if (format == u"zotero")
        return zoteroRDF(books);
    if (format == u"bibo")
        return bibliontology(books);
    if (format == u"dc")
        return dublinCore(books);
    return contextObject(books, FakeClock(exportTime));
}

} // namespace

class TestXMLFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The double quote is escaped while the apostrophe is kept, and an existing entity is escaped
    // again. Of the C0 controls only tab, LF and CR survive, while DEL and C1 characters such as
    // U+0085 stay. U+FFFE and U+FFFF are removed but U+FFFD stays. Surrogate pairs survive, and
    // unpaired surrogates are dropped wherever they stand, including at the end.
    void escaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("markup") << u"Salt & \"Sea\" <1>"_qs
                                << u"Salt &amp; &quot;Sea&quot; &lt;1&gt;"_qs;
        QTest::newRow("apostrophe stays") << u"it's"_qs << u"it's"_qs;
        QTest::newRow("entity escaped again") << u"&amp;"_qs << u"&amp;amp;"_qs;
        QTest::newRow("C0 controls dropped, tab LF CR kept")
            << u"a\u0007b\u001Bc\u0000d\te\nf\rg"_qs << u"abcd\te\nf\rg"_qs;
        QTest::newRow("noncharacters dropped") << u"a\uFFFEb\uFFFFc\uFFFDd"_qs << u"abc\uFFFDd"_qs;
        QTest::newRow("C1 and DEL stay") << u"a\u007Fb\u0085c"_qs << u"a\u007Fb\u0085c"_qs;
        QTest::newRow("pairs kept") << u"𝄞 & 😀"_qs << u"𝄞 &amp; 😀"_qs;
        QTest::newRow("unpaired high surrogate")
            << u"a"_qs + QChar(0xD834) + u"b<"_qs << u"ab&lt;"_qs;
        QTest::newRow("unpaired low surrogate, surrogate at end")
            << QChar(0xDD1E) + u"x"_qs + QChar(0xD834) << u"x"_qs;
        QTest::newRow("empty") << QString() << QString();
    }
    void escaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(xmlEscaped(text), escaped);
    }

    void documents_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mods") << u"mods"_qs << u"two-books.mods.xml"_qs;
        QTest::newRow("endnote") << u"endnote"_qs << u"two-books.endnote.xml"_qs;
        QTest::newRow("zotero") << u"zotero"_qs << u"two-books.zotero.rdf"_qs;
        QTest::newRow("bibliontology") << u"bibo"_qs << u"two-books.bibo.rdf"_qs;
        QTest::newRow("dublin core") << u"dc"_qs << u"two-books.dc.rdf"_qs;
        QTest::newRow("context object") << u"ctx"_qs << u"two-books.ctx"_qs;
    }
    void documents()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(document(format, twoBooks()), expectedFile(expected));
    }

    void emptyDocuments_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QString declaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_qs;
        // The empty forms keep their roots. MODS has an empty collection and EndNote keeps its
        // records element. The context object has no XML declaration and uses single-quoted
        // attributes.
        QTest::newRow("mods") << u"mods"_qs
                              << declaration
                + u"<modsCollection xmlns=\"http://www.loc.gov/mods/v3\">\n"
                  "</modsCollection>\n"_qs;
        QTest::newRow("endnote") << u"endnote"_qs
                                 << declaration + u"<xml>\n  <records>\n  </records>\n</xml>\n"_qs;
        QTest::newRow("dublin core") << u"dc"_qs
                                     << declaration
                + u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                  "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n</rdf:RDF>\n"_qs;
        QTest::newRow("context object")
            << u"ctx"_qs
            << u"<ctx:context-objects xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
               "xmlns:ctx='info:ofi/fmt:xml:xsd:ctx'>\n</ctx:context-objects>\n"_qs;
    }
    void emptyDocuments()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(document(format, {}), expected);
    }

    void foafAgents()
    {
        // A person lists surname before given name, and an organization gets foaf:name with its
        // text escaped.
        QCOMPARE(foafAgent(person(u"Ada"_qs, u"Moreno"_qs)),
                 u"<foaf:Person><foaf:surname>Moreno</foaf:surname><foaf:givenName>Ada"
                 "</foaf:givenName></foaf:Person>"_qs);
        QCOMPARE(
            foafAgent(corporate(u"Smith & Sons"_qs)),
            u"<foaf:Organization><foaf:name>Smith &amp; Sons</foaf:name></foaf:Organization>"_qs);
    }

    // A place without a publisher name still yields a publisher organization in Zotero RDF and
    // Bibliontology, carrying only the locality. Dublin Core drops the place. With no place at
    // all, neither format writes a publisher.
    void publisherWithPlaceOnly()
    {
        BookMetadata book = minimal();
        book.place = u"Lyon"_qs;
        QVERIFY(zoteroRDFRecord(book).contains(
            u"    <dc:publisher>\n      <foaf:Organization>\n        <vcard:adr><vcard:Address>"
            "<vcard:locality>Lyon</vcard:locality></vcard:Address></vcard:adr>\n"
            "      </foaf:Organization>\n    </dc:publisher>\n"_qs));
        QVERIFY(bibliontologyRecord(book).contains(
            u"    <dcterms:publisher>\n      <foaf:Organization>\n        <address:localityName>"
            "Lyon</address:localityName>\n      </foaf:Organization>\n    </dcterms:publisher>\n"_qs));
        QVERIFY(!dublinCoreRecord(book).contains(u"Lyon"_qs));
        for (const QString &record : {zoteroRDFRecord(minimal()), bibliontologyRecord(minimal())})
            QVERIFY(!record.contains(u"publisher"_qs));
    }

    void isbnElements_data()
    {
        // The element depends on the ISBN's length in visible characters: exactly 10 gives isbn10,
        // and any other length, 12 and 14 included, gives isbn13. A combining mark joins the X
        // before it, so 11 code units count as 10. The astral digit is one character in two units,
        // so 10 units count as 9.
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<QString>("line");
        QTest::newRow("10") << u"0123456789"_qs << u"<bibo:isbn10>0123456789</bibo:isbn10>"_qs;
        QTest::newRow("13") << u"9781234567897"_qs
                            << u"<bibo:isbn13>9781234567897</bibo:isbn13>"_qs;
        QTest::newRow("12") << u"978123456789"_qs << u"<bibo:isbn13>978123456789</bibo:isbn13>"_qs;
        QTest::newRow("14") << u"97812345678970"_qs
                            << u"<bibo:isbn13>97812345678970</bibo:isbn13>"_qs;
        QTest::newRow("10 characters, one with a combining mark")
            << u"012345678X\u0301"_qs << u"<bibo:isbn10>012345678X\u0301</bibo:isbn10>"_qs;
        QTest::newRow("9 characters in 10 code units")
            << u"01234567𝟗"_qs << u"<bibo:isbn13>01234567𝟗</bibo:isbn13>"_qs;
        QTest::newRow("escaped") << u"12&45<7890"_qs
                                 << u"<bibo:isbn10>12&amp;45&lt;7890</bibo:isbn10>"_qs;
    }
    void isbnElements()
    {
        QFETCH(QString, isbn);
        QFETCH(QString, line);
        // Each ISBN element must stand on its own line with four spaces of indent.
        QVERIFY(bibliontologyRecord(minimal(u"Salt"_qs, isbn)).contains(u"    "_qs + line + u'\n'));
    }

    void isbnEscapedInAbout()
    {
        // The ISBN goes into rdf:about as urn:isbn with & and the double quote escaped, and Dublin
        // Core repeats it in dc:identifier.
        const BookMetadata book = minimal(u"Salt"_qs, u"97&\"8"_qs);
        const QString about = u"rdf:about=\"urn:isbn:97&amp;&quot;8\">\n"_qs;
        QVERIFY(zoteroRDFRecord(book).startsWith(u"  <bib:Book "_qs + about));
        QVERIFY(bibliontologyRecord(book).startsWith(u"  <bibo:Book "_qs + about));
        QVERIFY(dublinCoreRecord(book).startsWith(u"  <rdf:Description "_qs + about));
        QVERIFY(dublinCoreRecord(book).contains(
            u"<dc:identifier>ISBN 97&amp;&quot;8</dc:identifier>"_qs));
    }

    void contextObjectTakesTheTimeOnce()
    {
        // No clock is passed, so the real current time is used. Both records must carry the same
        // second, and that time must lie within 600 seconds of now.
        const QString file = contextObject(twoBooks());
        const QRegularExpression stamp(
            u"timestamp='(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ)'"_qs);
        QStringList stamps;
        for (auto match = stamp.globalMatch(file); match.hasNext();)
            stamps << match.next().captured(1);
        QCOMPARE(stamps.size(), 2);
        QCOMPARE(stamps[0], stamps[1]);
        const QDateTime written = QDateTime::fromString(stamps[0], Qt::ISODate);
        QVERIFY(qAbs(written.secsTo(QDateTime::currentDateTimeUtc())) < 600);
    }
};

QTEST_GUILESS_MAIN(TestXMLFormats)
#include "tst_xml_formats.moc"
