// Writes the fuzz targets' generated inputs into a folder:
//   seeds/<target>/   small files written by our own writers, and small
//                     catalogue answers in each catalogue's form;
//   shapes/<target>/  the large shapes hostile inputs took: a long JSON array,
//                     one long shared string used by many cells, many short
//                     CSV rows. Each once made a reader quadratic, hang or
//                     grow without bound, so they are replayed like findings.
// Nothing here is committed: the build makes it afresh.
#include "FuzzSupport.h"
#include "export/CSVFile.h"
#include "export/ExportService.h"
#include "export/XLSXWriter.h"
#include "export/ZipFile.h"
#include "lookup/LookupCache.h"
#include "model/AchievementTracker.h"
#include "model/ScanStore.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QUuid>

#include <cstdio>

namespace {

QString out;

void put(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(out + u'/' + folder);
    QFile file(out + u'/' + folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Fuzz::fail("cannot write a seed");
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The NDL's OpenSearch answer (RSS with Dublin Core) around its items.
QByteArray ndlAnswer(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:dcndl=\"http://ndl.go.jp/dcndl/terms/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><channel>"
        + items + "</channel></rss>";
}

// One item for the ISBN the targets look up, with its other fields.
QByteArray ndlItem(const QByteArray &fields)
{
    return "<item><dc:identifier xsi:type=\"dcndl:ISBN\">978-3-15-009088-6</dc:identifier>" + fields
        + "</item>";
}

QList<BookMetadata> sampleBooks()
{
    QList<BookMetadata> books = Fuzz::twoBooks();
    BookMetadata rich;
    rich.title = QStringLiteral("Les Misérables");
    rich.subtitle = QStringLiteral("roman");
    rich.authors = {AuthorName {QStringLiteral("Victor"), QStringLiteral("Hugo")},
                    AuthorName {QString(), QStringLiteral("Société des amis")}};
    rich.publisher = QStringLiteral("Gallimard");
    rich.place = QStringLiteral("Paris");
    rich.publicationYear = -350;
    rich.numberOfPages = QStringLiteral("1 vol. (1900 p.)");
    rich.isbn = QStringLiteral("9782070541270");
    rich.url = QStringLiteral("https://example.org/b?x=1&y=<2>");
    rich.tags = {QStringLiteral("roman"), QStringLiteral("xixe siècle")};
    rich.note = QStringLiteral("Line one\r\nline two, \"quoted\"");
    books.append(rich);
    return books;
}

void writerSeeds(const QList<BookMetadata> &books)
{
    for (qsizetype i = 0; i < books.size(); ++i)
        put(QStringLiteral("seeds/book_json"), QStringLiteral("book%1.json").arg(i),
            QByteArray::fromStdString(BookJSON::toJSON(books[i]).dump()));
    put(QStringLiteral("seeds/csv_append"), QStringLiteral("export.csv"),
        CSVFile::exportBooks(books));
    const QByteArray workbook = XLSX::exportBooks(books);
    put(QStringLiteral("seeds/xlsx_append"), QStringLiteral("export.xlsx"), workbook);
    put(QStringLiteral("seeds/zip"), QStringLiteral("export.xlsx"), workbook);
    put(QStringLiteral("seeds/sru"), QStringLiteral("export-marcxml.xml"),
        ExportService::data(books, ExportService::Format::marcxml));
}

void stateFileSeeds(const QList<BookMetadata> &books)
{
    const QString scratch = out + QStringLiteral("/scratch");
    QDir().mkpath(scratch);
    QList<ScannedBook> rows;
    for (const auto &book : books)
        rows.append({QUuid::createUuid(), book.isbn, ScannedBook::Found {book}});
    rows.append({QUuid::createUuid(), QStringLiteral("9780000000002"),
                 ScannedBook::Failed {QStringLiteral("No match")}});
    ScanStore::save(rows, scratch + QStringLiteral("/store.json"));
    put(QStringLiteral("seeds/state_files"), QStringLiteral("store.json"),
        fileBytes(scratch + QStringLiteral("/store.json")));

    AchievementTracker tracker(scratch + QStringLiteral("/scan-log"), {});
    tracker.record({QStringLiteral("9783150090886"), QStringLiteral("9782070541270")});
    put(QStringLiteral("seeds/state_files"), QStringLiteral("scan-log"),
        fileBytes(scratch + QStringLiteral("/scan-log")));

    QFile::remove(scratch + QStringLiteral("/cache.json"));
    {
        LookupCache cache(scratch + QStringLiteral("/cache.json"));
        const QDateTime at = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
        cache.store({books[0].isbn, books[0], at, QStringLiteral("dnb")});
        cache.store({QStringLiteral("9780000000002"), std::nullopt, at, std::nullopt});
    }
    put(QStringLiteral("seeds/lookup_cache"), QStringLiteral("cache.json"),
        fileBytes(scratch + QStringLiteral("/cache.json")));
}

// Catalogue answers in each reader's form for the ISBN the targets look up,
// so that a clone without the real answers still replays every reader.
void catalogueSeeds()
{
    put(QStringLiteral("seeds/openlibrary"), QStringLiteral("book.json"),
        R"({"ISBN:9783150090886":{"title":"Faust","subtitle":"Der Tragödie erster Teil",)"
        R"("authors":[{"name":"Johann Wolfgang von Goethe"}],"publishers":[{"name":"Reclam"}],)"
        R"("publish_places":[{"name":"Stuttgart"}],"publish_date":"1986","number_of_pages":136,)"
        R"("url":"https://openlibrary.org/books/OL1M","subjects":[{"name":"Drama"}]}})");
    put(QStringLiteral("seeds/openlibrary"), QStringLiteral("none.json"), "{}");
    put(QStringLiteral("seeds/ndl"), QStringLiteral("book.xml"),
        ndlAnswer(ndlItem(
            "<dc:title>吾輩は猫である</dc:title><dc:creator>夏目, 漱石, 1867-1916</dc:creator>"
            "<dc:publisher>岩波書店</dc:publisher><dc:date>1990</dc:date>"
            "<dc:extent>350p ; 15cm</dc:extent><dc:subject>小説</dc:subject>"
            "<dc:subject xsi:type=\"dcndl:NDC9\">913.6</dc:subject>"
            "<link>https://ndlsearch.ndl.go.jp/books/R1</link>")));
    put(QStringLiteral("seeds/ndl"), QStringLiteral("none.xml"), ndlAnswer({}));
}

// An NDL answer with the runs that once made its patterns quadratic: a
// creator of a million blanks before its dates and an extent of a million
// digits.
void ndlShapes()
{
    const QByteArray item =
        ndlItem("<dc:title>T</dc:title><dc:creator>A" + QByteArray(1 << 20, ' ')
                + "1900-</dc:creator><dc:extent>" + QByteArray(1 << 20, '7') + "</dc:extent>");
    put(QStringLiteral("shapes/ndl"), QStringLiteral("long-runs-2mb.xml"), ndlAnswer(item));
}

// An Open Library answer whose author list holds 300,000 entries (6.5 MB),
// and one of 200,000 empty objects.
void jsonShapes()
{
    QByteArray authors = "{\"ISBN:9783150090886\":{\"title\":\"T\",\"authors\":[";
    for (int i = 0; i < 300000; ++i)
        authors += i ? ",{\"name\":\"A\"}" : "{\"name\":\"A\"}";
    put(QStringLiteral("shapes/openlibrary"), QStringLiteral("authors-300k.json"), authors + "]}}");
    QByteArray empty = "[";
    for (int i = 0; i < 200000; ++i)
        empty += i ? ",{}" : "{}";
    put(QStringLiteral("shapes/openlibrary"), QStringLiteral("empty-objects-200k.json"),
        empty + "]");
}

// A workbook of a few kilobytes whose one shared string of `length`
// characters fills every cell of `rows` rows.
QByteArray sharedStringWorkbook(int length, int rows)
{
    auto entries = *ZipFile::read(XLSX::exportBooks({}));
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<sheetData><row r=\"1\">";
    const QStringList titles = {"Title", "Subtitle", "Authors", "Publisher", "Place of Publication",
                                "Year",  "Pages",    "ISBN",    "URL",       "Tags",
                                "Note"};
    for (qsizetype c = 0; c < titles.size(); ++c)
        sheet += "<c r=\"" + QByteArray(1, char('A' + c)) + "1\" t=\"inlineStr\"><is><t>"
            + titles[c].toUtf8() + "</t></is></c>";
    sheet += "</row>";
    for (int r = 2; r <= rows + 1; ++r) {
        sheet += "<row r=\"" + QByteArray::number(r) + "\">";
        for (char c = 'A'; c <= 'K'; ++c)
            sheet +=
                "<c r=\"" + QByteArray(1, c) + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray strings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>"
        + QByteArray(length, '9') + "</t></si></sst>";
    for (auto &entry : entries) {
        if (entry.name == QStringLiteral("xl/worksheets/sheet1.xml"))
            entry = ZipFile::Entry(entry.name, sheet);
    }
    entries.append(ZipFile::Entry(QStringLiteral("xl/sharedStrings.xml"), strings));
    return ZipFile::write(entries);
}

// 32 MB of two-byte rows under the export's header.
QByteArray shortRowsCSV()
{
    QByteArray csv = CSVFile::exportBooks({});
    csv.reserve(32 << 20);
    while (csv.size() < (32 << 20))
        csv += "a\n";
    return csv;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    Fuzz::initialise();
    out = QFile::decodeName(argv[1]);
    const auto books = sampleBooks();
    writerSeeds(books);
    stateFileSeeds(books);
    catalogueSeeds();
    jsonShapes();
    ndlShapes();
    put(QStringLiteral("shapes/xlsx_append"), QStringLiteral("shared-string-10mb-1k-cells.xlsx"),
        sharedStringWorkbook(10 << 20, 1000));
    put(QStringLiteral("shapes/xlsx_append"), QStringLiteral("shared-string-525k-100k-cells.xlsx"),
        sharedStringWorkbook(525 << 10, 100000 / 11));
    put(QStringLiteral("shapes/csv_append"), QStringLiteral("short-rows-32mb.csv"), shortRowsCSV());
    return 0;
}
