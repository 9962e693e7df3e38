/*
 * Exercises the export service of a book catalogue with Qt Test: the table of formats and its
 * lookups, the writer each format hands its data to, the real save and open dialogs, and the two
 * file operations that export books to a new file or add them to an existing CSV file or workbook.
 * Most file tests pass a RecordingFileChooser, which records every save and open request and
 * answers with the path given to its constructor, or cancels when built without one. Each test
 * builds its files in a temporary folder from two fixed book lists. It then compares the Outcome,
 * the file's bytes and attributes, and the folder's listing. Tests that need root to mount a
 * tmpfs, change an owner or make a folder immutable skip themselves otherwise.
 */
#include "RecordingFileChooser.h"
#include "export/BibTeX.h"
#include "export/CSLJSON.h"
#include "export/CSVFile.h"
#include "export/EndNoteXML.h"
#include "export/ExportService.h"
#include "export/MARCExport.h"
#include "export/MODS.h"
#include "export/RDFFormats.h"
#include "export/TaggedFormats.h"
#include "export/XLSXAppender.h"
#include "export/XLSXWriter.h"
#include "model/StringTable.h"

#include "TestFiles.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>

#include <QTest>
#include <QTimer>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>

using ExportService::Format;
using ExportService::Outcome;

using Writer = QByteArray (*)(const QList<BookMetadata> &);

// A fixed time of writing, so that two workbooks written a moment apart
// (perhaps across a two-second step of the archive's clock) are equal.
QDateTime writtenAt()
{
    // Returning a constant rather than the current time lets dataComesFromTheFormatsWriter hand
    // the same clock to ExportService::data and to the workbook writer, so any stamp either one
    // writes comes out the same.
    return QDateTime(QDate(2026, 3, 14), QTime(15, 9, 27));
}

// Registers the plain function pointer type with Qt's meta-type system, so
// QTest::addColumn<Writer> and QFETCH can carry a writer as a data column.
Q_DECLARE_METATYPE(Writer)

namespace ExportService {
// Shown when a comparison of outcomes fails.
char *toString(const Outcome &outcome)
{
    // QCOMPARE prints Outcome values through this overload when they differ; the appended flag
    // tells apart two outcomes that share a message but differ in success.
    return QTest::toString(outcome.message
                           + (outcome.success ? u" (success)"_qs : u" (failure)"_qs));
}
} // namespace ExportService

namespace {

// Every test book has the same single author and year, so the books differ only in title and ISBN.
BookMetadata book(const QString &title, const QString &isbn)
{
    BookMetadata book;
    book.title = title;
    book.authors = {AuthorName {u"Ilse"_qs, u"Brandt"_qs}};
    book.publicationYear = 1987;
    book.isbn = isbn;
    return book;
}

// Books a file already holds, and books it does not.
const QList<BookMetadata> knownBooks {book(u"Wegmarken"_qs, u"9783161484100"_qs),
                                      book(u"Holzwege"_qs, u"9780306406157"_qs)};
// All five ISBNs differ, so newBooks.mid(0, n) + knownBooks.mid(0, m) yields n books a file lacks
// and m it already holds; for example, n = 2 and m = 1 gives Gelassenheit, Unterwegs and
// Wegmarken.
const QList<BookMetadata> newBooks {book(u"Gelassenheit"_qs, u"9780804429573"_qs),
                                    book(u"Unterwegs"_qs, u"9784003101018"_qs),
                                    book(u"Feldweg"_qs, u"9782070368228"_qs)};

void writeAll(const QString &path, const QByteArray &bytes)
{
    // Inside a void helper, QVERIFY returns only from the helper: the failure is recorded against
    // the running test, but the caller carries on.
    QVERIFY(TestFiles::writeFile(path, bytes));
}

QStringList filesIn(const QString &folder)
{
    // Hidden is included so that lock files or temporary files whose names start with a dot, if an
    // operation leaves them behind, show up in the listing comparisons.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Runs `check` on the modal file dialog once it is shown, then closes it.
void onDialog(const std::function<void(QFileDialog &)> &check)
{
    // The timer is started before the blocking chooser call. The modal dialog then runs its own
    // event loop, and this timer's timeouts are served inside that loop while the call waits. The
    // timer has no parent and releases itself once it has found a dialog.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Until a file dialog is the visible active modal widget, a tick does nothing and the
        // timer polls again.
        if (!dialog || !dialog->isVisible())
            return;
        timer->deleteLater();
        // The check may accept the dialog itself; if it leaves the dialog open, the dialog is
        // rejected below, so the blocking chooser call always returns.
        check(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    // Polls every 10 ms.
    timer->start(10);
}

// Fills the file system that holds `folder` to the last byte.
void fill(const QString &folder)
{
    // The filler stays in the folder, and failedWriteKeepsTheOldFile lists the folder after
    // filling, so the filler is part of the expected listing.
    QFile filler(folder + u"/filler"_qs);
    // Unbuffered, so each write reaches the file system at once and the first short write marks
    // the moment space runs out.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray chunk(1024, 'x');
    // Stops at the first write that stores fewer than the 1024 bytes, or returns -1; on the 64k
    // tmpfs this takes at most about 64 chunks.
    while (filler.write(chunk) == chunk.size()) { }
}

} // namespace

// Each private slot is one test. A slot ending in _data fills the table of rows for the slot of
// the same name, which then runs once per row.
class TestExportService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every other test; if it fails, QTest skips all the tests that follow.
    void initTestCase() { QVERIFY(installStringTable()); }

    void formatTable_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("rawValue");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("proposedName");
        const auto row = [](int index, const char *raw, const char *display, const char *extension,
                            const char *proposed) {
            // Each row is named after the raw value, so a failure names its format.
            QTest::newRow(raw) << index << QString::fromUtf8(raw) << QString::fromUtf8(display)
                               << QString::fromUtf8(extension) << QString::fromUtf8(proposed);
        };
        // The indexes 0 to 16 fix the order of Format::allCases(). Each proposed name has the form
        // "<prefix> (<display name>).<extension>".
        row(0, "cslJSON", "CSL JSON", "json", "Varnelo Export (CSL JSON).json");
        row(1, "bibtex", "BibTeX", "bib", "Varnelo Export (BibTeX).bib");
        row(2, "biblatex", "BibLaTeX", "bib", "Varnelo Export (BibLaTeX).bib");
        row(3, "ris", "RIS", "ris", "Varnelo Export (RIS).ris");
        // The slash in "Refer/BibIX" becomes a hyphen in the proposed name, since a slash would
        // split the path.
        row(4, "refer", "Refer/BibIX", "txt", "Varnelo Export (Refer-BibIX).txt");
        row(5, "refworks", "RefWorks Tagged", "txt", "Varnelo Export (RefWorks Tagged).txt");
        row(6, "webOfScience", "Web of Science Tagged", "txt",
            "Varnelo Export (Web of Science Tagged).txt");
        row(7, "mods", "MODS", "xml", "Varnelo Export (MODS).xml");
        row(8, "marcxml", "MARCXML", "xml", "Varnelo Export (MARCXML).xml");
        row(9, "marc", "MARC", "marc", "Varnelo Export (MARC).marc");
        row(10, "endnoteXML", "EndNote XML", "xml", "Varnelo Export (EndNote XML).xml");
        row(11, "zoteroRDF", "Zotero RDF", "rdf", "Varnelo Export (Zotero RDF).rdf");
        row(12, "bibliontology", "Bibliontology RDF", "rdf",
            "Varnelo Export (Bibliontology RDF).rdf");
        row(13, "dublinCore", "Dublin Core RDF", "rdf", "Varnelo Export (Dublin Core RDF).rdf");
        row(14, "contextObject", "XML ContextObject", "ctx",
            "Varnelo Export (XML ContextObject).ctx");
        row(15, "xlsx", "Excel Workbook", "xlsx", "Varnelo Export (Excel Workbook).xlsx");
        row(16, "csv", "CSV", "csv", "Varnelo Export (CSV).csv");
    }
    void formatTable()
    {
        QFETCH(int, index);
        QFETCH(QString, rawValue);
        QFETCH(QString, displayName);
        QFETCH(QString, extension);
        QFETCH(QString, proposedName);
        // Checked on every row; 17 matches rows 0 to 16.
        QCOMPARE(Format::allCases().size(), 17);
        const Format format = Format::allCases().at(index);
        QCOMPARE(format.rawValue(), rawValue);
        QCOMPARE(format.id(), rawValue);
        // fromRawValue returns a std::optional, and comparing it to the format with == also fails
        // when nothing was found.
        QVERIFY(Format::fromRawValue(rawValue) == format);
        QCOMPARE(format.displayName(), displayName);
        QCOMPARE(format.fileExtension(), extension);
        QCOMPARE(ExportService::proposedFileName(format), proposedName);
        // The content type lists only the format's own extension, in lower case; nameFilter adds
        // the upper-case pattern when asked to.
        QCOMPARE(format.contentType().extensions, QStringList {extension});
        QVERIFY(!format.contentType().description.isEmpty());
    }

    void fromRawValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isFormat");
        // Only the exact raw value matches. The display name, the extension, another letter case,
        // leading blanks and an empty QString all give no format.
        QTest::newRow("case name") << u"bibtex"_qs << true;
        QTest::newRow("display name") << u"BibTeX"_qs << false;
        QTest::newRow("extension") << u"bib"_qs << false;
        QTest::newRow("other letter case") << u"CSV"_qs << false;
        QTest::newRow("blank around") << u" csv"_qs << false;
        QTest::newRow("empty") << QString() << false;
    }
    void fromRawValue()
    {
        QFETCH(QString, text);
        QFETCH(bool, isFormat);
        const std::optional<Format> format = Format::fromRawValue(text);
        QCOMPARE(format.has_value(), isFormat);
        // The round trip to rawValue is checked only when a format was found.
        if (format)
            QCOMPARE(format->rawValue(), text);
    }

    void moreFormats()
    {
        const QList<Format> expected {
            Format::cslJSON,      Format::biblatex,  Format::refer,         Format::refworks,
            Format::webOfScience, Format::mods,      Format::marcxml,       Format::marc,
            Format::endnoteXML,   Format::zoteroRDF, Format::bibliontology, Format::dublinCore,
            Format::contextObject};
        // moreFormats leaves out bibtex, ris, xlsx and csv, and keeps the other thirteen in the
        // order of allCases.
        QVERIFY(Format::moreFormats() == expected);
    }

    void nameFilterMatchesUpperCaseOnRequest()
    {
        const ExportService::FileType type {u"CSV document"_qs, {u"csv"_qs}};
        QCOMPARE(ExportService::nameFilter(type, false), u"CSV document (*.csv)"_qs);
        // With true, each extension is also listed in upper case, so {"csv"} gives "*.csv *.CSV".
        QCOMPARE(ExportService::nameFilter(type, true), u"CSV document (*.csv *.CSV)"_qs);
    }

    void dataComesFromTheFormatsWriter_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<Writer>("writer");
        // The lambdas capture nothing, so each converts to the plain Writer pointer. Writers that
        // return text are turned into UTF-8 bytes here; cslJSON, marc, the workbook and CSV
        // writers already return bytes.
        const auto row = [](Format format, Writer writer) {
            QTest::newRow(qPrintable(format.rawValue())) << format << writer;
        };
        namespace E = ExportService;
        row(Format::cslJSON, [](const QList<BookMetadata> &b) { return E::cslJSON(b); });
        row(Format::bibtex, [](const QList<BookMetadata> &b) { return E::bibtex(b).toUtf8(); });
        row(Format::biblatex, [](const QList<BookMetadata> &b) { return E::biblatex(b).toUtf8(); });
        row(Format::ris, [](const QList<BookMetadata> &b) { return E::ris(b).toUtf8(); });
        row(Format::refer, [](const QList<BookMetadata> &b) { return E::refer(b).toUtf8(); });
        row(Format::refworks, [](const QList<BookMetadata> &b) { return E::refworks(b).toUtf8(); });
        row(Format::webOfScience,
            [](const QList<BookMetadata> &b) { return E::webOfScience(b).toUtf8(); });
        row(Format::mods, [](const QList<BookMetadata> &b) { return E::mods(b).toUtf8(); });
        row(Format::marcxml, [](const QList<BookMetadata> &b) { return E::marcxml(b).toUtf8(); });
        row(Format::marc, [](const QList<BookMetadata> &b) { return E::marc(b); });
        row(Format::endnoteXML,
            [](const QList<BookMetadata> &b) { return E::endnoteXML(b).toUtf8(); });
        row(Format::zoteroRDF,
            [](const QList<BookMetadata> &b) { return E::zoteroRDF(b).toUtf8(); });
        row(Format::bibliontology,
            [](const QList<BookMetadata> &b) { return E::bibliontology(b).toUtf8(); });
        row(Format::dublinCore,
            [](const QList<BookMetadata> &b) { return E::dublinCore(b).toUtf8(); });
        row(Format::contextObject,
            [](const QList<BookMetadata> &b) { return E::contextObject(b).toUtf8(); });
        row(Format::xlsx, [](const QList<BookMetadata> &b) {
            // The workbook writer gets the archive date-time of writtenAt, the same clock
            // ExportService::data receives below, so both archives carry equal entry times.
            return XLSX::exportBooks(b, ZipFile::dosDateTime(writtenAt()));
        });
        row(Format::csv, [](const QList<BookMetadata> &b) { return CSVFile::exportBooks(b); });
    }
    void dataComesFromTheFormatsWriter()
    {
        QFETCH(Format, format);
        QFETCH(Writer, writer);
        // All five books, in a fixed order.
        const QList<BookMetadata> books = knownBooks + newBooks;
        QByteArray expected = writer(books);
        // The clock is passed as a function, here writtenAt, rather than as a time.
        QByteArray actual = ExportService::data(books, format, writtenAt);
        // E::contextObject is called with the books alone and no clock, so its timestamp can
        // differ from the one data writes. Removing every timestamp='...' attribute from both
        // sides compares the rest of the output byte for byte.
        if (format == Format::contextObject) {
            // It carries the time of writing.
            const QRegularExpression timestamp(u"timestamp='[^']*'"_qs);
            expected = QString::fromUtf8(expected).replace(timestamp, QString()).toUtf8();
            actual = QString::fromUtf8(actual).replace(timestamp, QString()).toUtf8();
        }
        QCOMPARE(actual, expected);
    }

    void saveDialog()
    {
        // The real dialog-backed chooser; onDialog must be set up before the blocking call so the
        // checks run while the dialog is open.
        ExportService::DialogFileChooser chooser;
        const Format format = Format::bibtex;
        bool shown = false;
        // Captures by reference; the lambda runs during chooseNewFile, while these locals are
        // still alive.
        onDialog([&](QFileDialog &dialog) {
            shown = true;
            QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(dialog.nameFilters(),
                     QStringList {ExportService::nameFilter(format.contentType(), false)});
            QCOMPARE(dialog.defaultSuffix(), u"bib"_qs);
            // The proposed name is already selected in the dialog, with the folder prefixed.
            QCOMPARE(QFileInfo(dialog.selectedFiles().value(0)).fileName(),
                     u"Varnelo Export (BibTeX).bib"_qs);
        });
        const auto path = chooser.chooseNewFile({ExportService::proposedFileName(format),
                                                 format.contentType(), format.fileExtension()});
        QVERIFY(shown);
        // onDialog rejects the dialog after the checks, so chooseNewFile returns no path.
        QVERIFY(!path); // rejected
    }

    void openDialog()
    {
        QTemporaryDir folder;
        // The upper-case name checks that the open dialog's filter also admits *.CSV files.
        const QString existing = folder.filePath(u"LIST.CSV"_qs);
        // The file has to exist, since the dialog accepts only existing files.
        writeAll(existing, "Title\r\n");
        ExportService::DialogFileChooser chooser;
        onDialog([&](QFileDialog &dialog) {
            QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
            QVERIFY(dialog.nameFilters().value(0).endsWith(u"(*.csv *.CSV)"_qs));
            QCOMPARE(dialog.windowTitle(), u"Pick one"_qs);
            QCOMPARE(dialog.labelText(QFileDialog::Accept), u"Add"_qs);
            // Typed into the file name field, which has the focus once the
            // dialog is active: selectFile() leaves a focused field alone.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(field);
            QTest::keyClicks(field, existing);
            QCOMPARE(dialog.selectedFiles(), QStringList {existing});
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        // The window title and accept label passed here are the ones checked on the dialog above.
        const auto path = chooser.chooseExistingFile(
            {u"Pick one"_qs, u"Add"_qs, Format(Format::csv).contentType()});
        // value_or turns a cancelled choice into an empty path, which fails the comparison.
        QCOMPARE(path.value_or(QString()), existing);
    }

    void noBooksShowNoDialog()
    {
        // Both operations return no outcome for an empty book list, and no request is recorded, so
        // the empty case ends before any dialog is asked for.
        RecordingFileChooser chooser(u"/nonexistent/list.csv"_qs);
        QVERIFY(!ExportService::exportBooks({}, Format::ris, chooser));
        QVERIFY(!ExportService::addToExistingFile({}, Format::csv, chooser));
        QVERIFY(chooser.saveRequests.isEmpty());
        QVERIFY(chooser.openRequests.isEmpty());
    }

    void cancelGivesNoOutcome()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"list.csv"_qs);
        writeAll(path, CSVFile::exportBooks(knownBooks));
        // Built without a path, the chooser cancels every request.
        RecordingFileChooser chooser; // cancels
        // A cancel gives no Outcome at all, not a failure; each request is still recorded once,
        // the file keeps its bytes and no other file appears.
        QVERIFY(!ExportService::exportBooks(newBooks, Format::csv, chooser));
        QVERIFY(!ExportService::addToExistingFile(newBooks, Format::csv, chooser));
        QCOMPARE(chooser.saveRequests.size(), 1);
        QCOMPARE(chooser.openRequests.size(), 1);
        QCOMPARE(TestFiles::readFile(path), CSVFile::exportBooks(knownBooks));
        QCOMPARE(filesIn(folder.path()), QStringList {u"list.csv"_qs});
    }

    void exportWritesTheFile_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("message");
        // One book gives the singular "book", any other count "books".
        QTest::newRow("one book") << 1 << false << u"Exported 1 book."_qs;
        QTest::newRow("three books") << 3 << false << u"Exported 3 books."_qs;
        QTest::newRow("replacing a file") << 2 << true << u"Exported 2 books."_qs;
    }
    void exportWritesTheFile()
    {
        QFETCH(int, count);
        QFETCH(bool, fileExists);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"export.csv"_qs);
        if (fileExists)
            writeAll(path, QByteArray(100000, 'x'));
        RecordingFileChooser chooser(path);
        const QList<BookMetadata> books = newBooks.mid(0, count);

        const std::optional<Outcome> outcome =
            ExportService::exportBooks(books, Format::csv, chooser);

        // A cancel would yield the default Outcome here and fail the comparison; the message and
        // the success flag must both match.
        QCOMPARE(outcome.value_or(Outcome()), (Outcome {message, true}));
        QCOMPARE(TestFiles::readFile(path), CSVFile::exportBooks(books));
        QCOMPARE(chooser.saveRequests.size(), 1);
        const ExportService::SaveRequest &request = chooser.saveRequests.first();
        QCOMPARE(request.proposedName, u"Varnelo Export (CSV).csv"_qs);
        QCOMPARE(request.defaultSuffix, u"csv"_qs);
        QVERIFY(request.type == Format(Format::csv).contentType());
        // No temporary or lock file is left beside the export.
        QCOMPARE(filesIn(folder.path()), QStringList {u"export.csv"_qs});
    }

    void exportFailureIsReported()
    {
        QTemporaryDir folder;
        // The parent folder does not exist, so the write fails. Only the prefix, and that some
        // reason follows it, are checked, since the reason text comes from the system.
        RecordingFileChooser chooser(folder.filePath(u"missing folder/export.ris"_qs));
        const std::optional<Outcome> outcome =
            ExportService::exportBooks(newBooks, Format::ris, chooser);
        QVERIFY(outcome);
        QVERIFY(!outcome->success);
        QVERIFY2(outcome->message.startsWith(u"Couldn't export: "_qs),
                 qPrintable(outcome->message));
        QVERIFY(outcome->message.size() > u"Couldn't export: "_qs.size());
    }

    void openRequest_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("message");
        // Any format other than csv gets the Excel wording, as the ris row shows.
        const QString excel = u"Choose the Excel file to add these books to."_qs;
        QTest::newRow("csv") << Format(Format::csv)
                             << u"Choose the CSV file to add these books to."_qs;
        QTest::newRow("xlsx") << Format(Format::xlsx) << excel;
        QTest::newRow("other format") << Format(Format::ris) << excel;
    }
    void openRequest()
    {
        QFETCH(Format, format);
        QFETCH(QString, message);
        RecordingFileChooser chooser;
        // The chooser cancels, so there is no outcome, but the open request it received is
        // recorded.
        QVERIFY(!ExportService::addToExistingFile(newBooks, format, chooser));
        QCOMPARE(chooser.openRequests.size(), 1);
        QCOMPARE(chooser.openRequests.first().message, message);
        QCOMPARE(chooser.openRequests.first().acceptLabel, u"Add"_qs);
        QVERIFY(chooser.openRequests.first().type == format.contentType());
    }

    // The file holds knownBooks; the books given are `added` new ones, then
    // `skipped` known ones.
    void add_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("success");
        // The file contents come from the writers the service itself uses, so the service finds
        // the known books in them.
        const QByteArray csv = CSVFile::exportBooks(knownBooks);
        const QByteArray workbook = XLSX::exportBooks(knownBooks);
        const auto failed = [](const QString &why) {
            return u"Couldn't add to the file: "_qs + why;
        };
        const QString notWorkbook = XLSX::Failure::notWorkbook().description();

        // Every row passes Format::xlsx to addToExistingFile. The kind of file is taken from the
        // chosen file's extension: csv in any letter case is read as CSV, anything else, or no
        // extension, as a workbook.
        QTest::newRow("added") << u"list.csv"_qs << csv << 2 << 0
                               << u"Added 2 books to list.csv."_qs << true;
        QTest::newRow("one added")
            << u"list.csv"_qs << csv << 1 << 0 << u"Added 1 book to list.csv."_qs << true;
        // Worked case: added = 2 and skipped = 1 give Gelassenheit, Unterwegs and Wegmarken; two
        // are new and one is already in the file.
        QTest::newRow("added and skipped")
            << u"list.csv"_qs << csv << 2 << 1
            << u"Added 2 books to list.csv. Skipped 1 book already in it."_qs << true;
        // With nothing new, the message changes wording entirely and, as add() checks, the file
        // keeps its bytes.
        QTest::newRow("nothing added") << u"list.csv"_qs << csv << 0 << 2
                                       << u"All of these books are already in list.csv."_qs << true;
        // The percent signs in the file name come out literally; they are not replaced by the
        // counts.
        QTest::newRow("percent signs in the name")
            << u"list %1 %2.csv"_qs << csv << 1 << 2
            << u"Added 1 book to list %1 %2.csv. Skipped 2 books already in it."_qs << true;
        QTest::newRow("upper-case csv")
            << u"LIST.CSV"_qs << csv << 3 << 0 << u"Added 3 books to LIST.CSV."_qs << true;
        QTest::newRow("workbook")
            << u"books.xlsx"_qs << workbook << 2 << 1
            << u"Added 2 books to books.xlsx. Skipped 1 book already in it."_qs << true;
        QTest::newRow("upper-case xlsx")
            << u"books.XLSX"_qs << workbook << 1 << 0 << u"Added 1 book to books.XLSX."_qs << true;
        QTest::newRow("no extension is a workbook")
            << u"books"_qs << workbook << 1 << 0 << u"Added 1 book to books."_qs << true;
        // CSV text in a file with no extension is read as a workbook and fails as not being one.
        QTest::newRow("csv without extension")
            << u"books"_qs << csv << 1 << 0 << failed(notWorkbook) << false;
        QTest::newRow("csv named xlsx")
            << u"list.xlsx"_qs << csv << 1 << 0 << failed(notWorkbook) << false;
        QTest::newRow("csv not utf-8")
            << u"list.csv"_qs << QByteArray("\xff\xfeT\0i\0t\0l\0e\0", 12) << 1 << 0
            << failed(CSVFile::Failure::notText().description()) << false;
        QTest::newRow("csv without columns")
            << u"list.csv"_qs << QByteArray("Name,Email\r\nAnn,ann@example.org\r\n") << 1 << 0
            << failed(CSVFile::Failure::noColumns().description()) << false;
    }
    void add()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contents);
        QFETCH(int, added);
        QFETCH(int, skipped);
        QFETCH(QString, message);
        QFETCH(bool, success);
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        writeAll(path, contents);
        RecordingFileChooser chooser(path);
        // First `added` new books, then `skipped` known ones, as the row table describes.
        const QList<BookMetadata> books = newBooks.mid(0, added) + knownBooks.mid(0, skipped);

        const std::optional<Outcome> outcome =
            ExportService::addToExistingFile(books, Format::xlsx, chooser);

        QCOMPARE(outcome.value_or(Outcome()), (Outcome {message, success}));
        const QByteArray after = TestFiles::readFile(path);
        // The file changes exactly when the add succeeds with at least one new book; failed rows
        // and the "nothing added" row leave its bytes as they were.
        QCOMPARE(after != contents, success && added > 0);
        if (after != contents) {
            // Everything is in the file now.
            const auto again = ExportService::appendBooks(books, path);
            QVERIFY(std::holds_alternative<AppendResult>(again));
            QCOMPARE(std::get<AppendResult>(again).skipped, books.size());
        }
        // Only the user's file remains: no lock or temporary file is left beside it.
        QCOMPARE(filesIn(folder.path()), QStringList {fileName});
    }

    void unreadableFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("reason");
        // The "missing" reason is the system's text for a file that does not exist.
        QTest::newRow("missing") << u"gone.csv"_qs << u"No such file or directory"_qs;
        QTest::newRow("folder") << u"folder.csv"_qs << u"The chosen item is not a regular file."_qs;
        QTest::newRow("too large") << u"huge.csv"_qs << u"The file is too large."_qs;
    }
    void unreadableFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(u"folder.csv"_qs));
        QFile huge(folder.filePath(u"huge.csv"_qs));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Resizing an empty file extends it without writing data, so a file one byte above the
        // limit costs no disk space where sparse files are supported. The size must be refused
        // before the file is read.
        QVERIFY(huge.resize(ExportService::ExportFile::maximumSize + 1)); // sparse
        huge.close();
        // add takes a path directly, with no chooser.
        const Outcome outcome = ExportService::add(newBooks, folder.filePath(fileName));
        QCOMPARE(outcome, (Outcome {u"Couldn't add to the file: "_qs + reason, false}));
    }

    // A file is read whole, and takes memory by its own size, not by the
    // largest size allowed.
    void readTakesTheFilesSize()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"list.csv"_qs);
        QByteArray contents;
        // Numbers joined by commas, "0,1,2,...", until the contents reach at least 300000 bytes.
        for (int i = 0; contents.size() < 300000; ++i)
            contents += QByteArray::number(i) + ',';
        writeAll(path, contents);

        const auto read = ExportService::ExportFile::read(path);

        QVERIFY(std::holds_alternative<QByteArray>(read));
        QCOMPARE(std::get<QByteArray>(read), contents);
        // The buffer's capacity, printed on failure, must stay below four times the file's size,
        // which bounds the memory a read holds to a small multiple of the file itself.
        QVERIFY2(std::get<QByteArray>(read).capacity() < 4 * contents.size(),
                 qPrintable(QString::number(std::get<QByteArray>(read).capacity())));
    }

    // The file keeps its permissions, and a link to it stays a link.
    void writeBackKeepsTheFilesAttributes_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("file") << false;
        QTest::newRow("symbolic link") << true;
    }
    void writeBackKeepsTheFilesAttributes()
    {
        QFETCH(bool, throughLink);
        QTemporaryDir folder;
        const QString target = folder.filePath(u"list.csv"_qs);
        writeAll(target, CSVFile::exportBooks(knownBooks));
        // No access for others and read-only for the group. The comparison below masks out
        // ReadUser and WriteUser, which QFile reports for the user running the test.
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(target, permissions));
        const QString chosen = throughLink ? folder.filePath(u"link.csv"_qs) : target;
        if (throughLink)
            QVERIFY(QFile::link(target, chosen));

        QCOMPARE(ExportService::add(newBooks, chosen).success, true);

        // A write through the link must leave the link a link, not replace it with a regular file.
        QCOMPARE(QFileInfo(chosen).isSymLink(), throughLink);
        QCOMPARE(QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser), permissions);
        const auto again = ExportService::appendBooks(newBooks, target);
        // Appending to the target skips every new book, so the add reached the target and not only
        // the link.
        QCOMPARE(std::get<AppendResult>(again).skipped, newBooks.size());
    }

    void appendWaitsForTheFileLock()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"list.csv"_qs);
        const QByteArray original = CSVFile::exportBooks(knownBooks);
        writeAll(path, original);
        // A QLockFile named after the user's file and held by this test stands for another program
        // in the middle of a change.
        QLockFile other(folder.filePath(u".list.csv.varnelo-lock"_qs));
        QVERIFY(other.lock());

        // While the lock is held, add fails with the lock message and the file keeps its bytes.
        const Outcome outcome = ExportService::add(newBooks, path);

        QCOMPARE(outcome.success, false);
        QCOMPARE(
            outcome.message,
            u"Couldn't add to the file: Another program is changing the file. Try again in a moment."_qs);
        QCOMPARE(TestFiles::readFile(path), original);
        // Once the lock is released, the same add succeeds, so the failure came from the lock
        // alone.
        other.unlock();
        QVERIFY(ExportService::add(newBooks, path).success);
    }

    // A program that crashed while it held the lock does not block the file.
    void lockOfACrashedProgramIsTakenOver()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"list.csv"_qs);
        writeAll(path, CSVFile::exportBooks(knownBooks));
        QProcess ended;
        // Starts a process and waits for it to end, so endedId names a process that is no longer
        // running.
        ended.start(u"true"_qs);
        QVERIFY(ended.waitForStarted());
        const qint64 endedId = ended.processId();
        QVERIFY(ended.waitForFinished());
        // What a lock holder writes: its process id, name and host.
        writeAll(folder.filePath(u".list.csv.varnelo-lock"_qs),
                 QByteArray::number(endedId) + "\nvarnelo\n" + QSysInfo::machineHostName().toUtf8()
                     + '\n');

        // The lock names an ended process on this host, so add takes the lock over and adds all
        // three books; the listing then shows the stale lock file removed.
        QCOMPARE(ExportService::add(newBooks, path),
                 (Outcome {u"Added 3 books to list.csv."_qs, true}));
        QCOMPARE(filesIn(folder.path()), QStringList {u"list.csv"_qs});
    }

    // Old files beside the user's file are never taken for a stale lock:
    // neither a document of the old lock's name nor a file of the lock's
    // name that holds no lock.
    void filesBesideAreNoStaleLocks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("appends");
        // A file named with the ".lock" ending is left alone and the add goes ahead. A file with
        // the lock's own name that holds plain notes is not removed: the add fails instead. In
        // both rows the notes keep their bytes.
        QTest::newRow("document named like a lock") << u".list.csv.lock"_qs << true;
        QTest::newRow("lock's name, no lock inside") << u".list.csv.varnelo-lock"_qs << false;
    }
    void filesBesideAreNoStaleLocks()
    {
        QFETCH(QString, name);
        QFETCH(bool, appends);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"list.csv"_qs);
        writeAll(path, CSVFile::exportBooks(knownBooks));
        const QString beside = folder.filePath(name);
        const QByteArray notes = "My notes on the list, kept for years.\n";
        writeAll(beside, notes);
        QFile file(beside);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The modification time is set an hour back, so the file beside looks old, yet it must
        // still keep its bytes.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
        file.close();

        QCOMPARE(ExportService::add(newBooks, path).success, appends);
        QCOMPARE(TestFiles::readFile(beside), notes);
    }

    // The file may be written where its folder is closed to new files: it is
    // then written in place, owner, links and all.
    void appendInAFolderClosedToNewFiles()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"list.csv"_qs);
        const QByteArray original = CSVFile::exportBooks(knownBooks);
        writeAll(path, original);
        QVERIFY(QFile::link(path, folder.filePath(u"link.csv"_qs)));
        // An immutable folder refuses new entries even to root, where a
        // folder without write permission would not.
        const auto chattr = [&](const char *flag) {
            // QProcess::execute returns the program's exit code, or a negative value when chattr
            // cannot be started, so any non-zero result skips the test.
            return QProcess::execute(u"chattr"_qs, {QString::fromLatin1(flag), folder.path()});
        };
        if (chattr("+i") != 0)
            QSKIP("The folder cannot be made immutable here (chattr needs root and ext4 or "
                  "similar); nothing else closes a folder to root.");
        // Clears the immutable flag even when a check returns early, so the temporary folder can
        // be removed.
        const auto reopen = qScopeGuard([&] { chattr("-i"); });

        // Written through link.csv into a folder that refuses any new entry, so a temporary file
        // beside it cannot be created.
        QCOMPARE(ExportService::add(newBooks, folder.filePath(u"link.csv"_qs)),
                 (Outcome {u"Added 3 books to link.csv."_qs, true}));
        chattr("-i");
        const QByteArray written = TestFiles::readFile(path);
        // The old bytes are a prefix of the new ones, and the listing shows no new entry, so the
        // file was appended to in place.
        QVERIFY(written.startsWith(original));
        QCOMPARE(std::get<AppendResult>(ExportService::appendBooks(newBooks, path)).skipped,
                 newBooks.size());
        QCOMPARE(filesIn(folder.path()), (QStringList {u"link.csv"_qs, u"list.csv"_qs}));
    }

    // A shared file keeps its owner and group through the atomic write.
    void appendKeepsOwnerAndGroup()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"list.csv"_qs);
        writeAll(path, CSVFile::exportBooks(knownBooks));
        const QByteArray name = QFile::encodeName(path);
        // Another owner and group: only root may give them.
        if (::chown(name.constData(), 65534, 65534) != 0)
            QSKIP("Giving the file another owner needs root.");
        QVERIFY(QFile::setPermissions(
            path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));

        QVERIFY(ExportService::add(newBooks, path).success);

        const QFileInfo info(path);
        // Owner and group survive the add.
        QCOMPARE(info.ownerId(), 65534u);
        QCOMPARE(info.groupId(), 65534u);
        QCOMPARE(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    }

    // A write that fails half-way must leave the old file whole.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("fullFileSystem"); // else: a file-size limit
        QTest::addColumn<bool>("append"); // else: export over the file
        QTest::newRow("append, full file system") << true << true;
        QTest::newRow("append, file-size limit") << false << true;
        QTest::newRow("export, full file system") << true << false;
        QTest::newRow("export, file-size limit") << false << false;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, fullFileSystem);
        QFETCH(bool, append);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"list.csv"_qs);
        if (fullFileSystem) {
            // Mounts a 64k tmpfs over the temporary folder, so the fill below exhausts a tiny file
            // system and not the host's.
            if (::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", 0,
                        "size=64k")
                != 0)
                QSKIP("A small tmpfs cannot be mounted here (needs root); the file-size limit "
                      "rows cover the failed write.");
        }
        // Declared before any file is written, so the files go away with the mount; MNT_DETACH
        // unmounts even while the folder is still in use.
        const auto unmount = qScopeGuard([&] {
            if (fullFileSystem)
                ::umount2(QFile::encodeName(folder.path()).constData(), MNT_DETACH);
        });
        const QByteArray original = CSVFile::exportBooks(knownBooks);
        writeAll(path, original);
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path, permissions));
        if (fullFileSystem)
            fill(folder.path());
        const QStringList filesBefore = filesIn(folder.path());

        // Writing past RLIMIT_FSIZE sends SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write fails with an error instead, and the test can check the
        // outcome.
        rlimit previousLimit {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const auto restore = qScopeGuard([&] {
            ::setrlimit(RLIMIT_FSIZE, &previousLimit);
            std::signal(SIGXFSZ, previousHandler);
        });
        if (!fullFileSystem) {
            // The limit equals the original's size, so the original still fits, but the new
            // contents, with three more books or three books against the original's two, go past
            // it and the write fails part-way.
            const rlimit limit {rlim_t(original.size()), previousLimit.rlim_max};
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        RecordingFileChooser chooser(path);
        const Outcome outcome = append
            ? ExportService::add(newBooks, path)
            : ExportService::exportBooks(newBooks, Format::csv, chooser).value_or(Outcome());
        ::setrlimit(RLIMIT_FSIZE, &previousLimit);

        QVERIFY(!outcome.success);
        const QString prefix = append ? u"Couldn't add to the file: "_qs : u"Couldn't export: "_qs;
        QVERIFY2(outcome.message.startsWith(prefix) && outcome.message.size() > prefix.size(),
                 qPrintable(outcome.message));
        // Bytes, permissions and listing all match the state before, so a failed write leaves
        // neither a changed file nor a partial temporary file.
        QCOMPARE(TestFiles::readFile(path), original);
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), permissions);
        QCOMPARE(filesIn(folder.path()), filesBefore);
    }
};

// Creates the application object that the dialog tests need, then runs every slot in order.
QTEST_MAIN(TestExportService)
#include "tst_export_service.moc"
