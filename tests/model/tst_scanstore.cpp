/*
 * Checks ScanStore's file format and how strictly it is read. save writes a compact JSON array
 * with each row's upper-case id and isbn, and metadata only for found rows, so a failed row comes
 * back from read as Looking. read tells a missing file (empty, readable) apart from malformed
 * content (empty, unreadable). One bad entry makes the whole file unreadable, while unknown keys,
 * a null metadata, repeated ids and lower-case ids are accepted. Saving to a path whose directory
 * cannot exist writes nothing.
 */
#include "model/ScanStore.h"

#include "TestFiles.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

namespace {

// Written in lower case; the saved file holds them in upper case.
const QUuid firstId = QUuid::fromString(u"6f1c2a4e-8b3d-4c5f-9a7e-1d2b3c4d5e6f"_qs);
const QUuid secondId = QUuid::fromString(u"a0b1c2d3-e4f5-4a6b-8c7d-9e0f1a2b3c4d"_qs);

BookMetadata record()
{
    BookMetadata book;
    book.title = u"Wegmarken"_qs;
    book.authors = {{u"Martin"_qs, u"Heidegger"_qs}};
    book.publicationYear = 1967;
    book.isbn = u"9783465034019"_qs;
    return book;
}

// QVERIFY in a helper returns only from the helper, so a failed write is reported but the calling
// test goes on.
void write(const QString &path, const QByteArray &bytes)
{
    QVERIFY(TestFiles::writeFile(path, bytes));
}

} // namespace

class TestScanStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The store sits in a "lists" subdirectory that roundTrip never creates, so save must create
    // it.
    QString path() const { return m_dir.filePath(u"lists/store.json"_qs); }

private Q_SLOTS:
    void init() { QFile::remove(path()); }

    void roundTrip()
    {
        const QList<ScannedBook> books {
            {firstId, u"9783465034019"_qs, ScannedBook::Found {record()}},
            {secondId, u"0306406152"_qs, ScannedBook::Failed {u"No match found"_qs}},
        };
        ScanStore::save(books, path());
        const QByteArray bytes = TestFiles::readFile(path());
        // The failed row is written with no message or state, and the record's empty tags still
        // appear as [].
        QCOMPARE(
            bytes,
            QByteArray(R"([{"id":"6F1C2A4E-8B3D-4C5F-9A7E-1D2B3C4D5E6F","isbn":"9783465034019",)"
                       R"("metadata":{"title":"Wegmarken","authors":[{"givenName":"Martin",)"
                       R"("familyName":"Heidegger"}],"publicationYear":1967,)"
                       R"("isbn":"9783465034019","tags":[]}},)"
                       R"({"id":"A0B1C2D3-E4F5-4A6B-8C7D-9E0F1A2B3C4D","isbn":"0306406152"}])"));

        const ScanStore::Loaded loaded = ScanStore::read(path());
        QVERIFY(!loaded.unreadable);
        QCOMPARE(loaded.books.size(), 2);
        QCOMPARE(loaded.books[0].id, firstId);
        QVERIFY(loaded.books[0].metadata() && *loaded.books[0].metadata() == record());
        QCOMPARE(loaded.books[1].id, secondId);
        QCOMPARE(loaded.books[1].isbn, u"0306406152"_qs);
        QVERIFY(std::holds_alternative<ScannedBook::Looking>(loaded.books[1].state));
    }

    void emptyListIsEmptyArray()
    {
        // An empty list is saved as "[]", and load returns just the books.
        ScanStore::save({}, path());
        QCOMPARE(TestFiles::readFile(path()), QByteArray("[]"));
        QVERIFY(ScanStore::load(path()).isEmpty());
    }

    void missingFileIsEmptyNotUnreadable()
    {
        const ScanStore::Loaded loaded = ScanStore::read(path());
        QVERIFY(loaded.books.isEmpty());
        QVERIFY(!loaded.unreadable);
    }

    void lenientWhereAllowed()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath(u"lists"_qs)));
        // Lower-case ids, keys in any order, a null metadata and an unknown "shelf" key are all
        // read. Rows with equal ids and ISBNs stay separate.
        write(path(), R"([{"isbn":"1","id":"6f1c2a4e-8b3d-4c5f-9a7e-1d2b3c4d5e6f","metadata":null},
                          {"id":"6F1C2A4E-8B3D-4C5F-9A7E-1D2B3C4D5E6F","isbn":"1","shelf":3}])");
        const QList<ScannedBook> books = ScanStore::load(path());
        QCOMPARE(books.size(), 2); // equal ids and ISBNs are kept as they are
        QCOMPARE(books[0].id, firstId);
        QCOMPARE(books[1].id, firstId);
        QVERIFY(!books[0].metadata());
    }

    void malformedFileLoadsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray good = R"({"id":"6F1C2A4E-8B3D-4C5F-9A7E-1D2B3C4D5E6F","isbn":"1"})";
        QTest::newRow("object instead of array") << QByteArray(good);
        QTest::newRow("not json") << QByteArray("[{");
        QTest::newRow("empty file") << QByteArray();
        // A good first entry is still lost when the next one lacks an id: the whole file is
        // refused.
        QTest::newRow("one entry without id") << "[" + good + R"(,{"isbn":"2"}])";
        QTest::newRow("without isbn")
            << QByteArray(R"([{"id":"6F1C2A4E-8B3D-4C5F-9A7E-1D2B3C4D5E6F"}])");
        QTest::newRow("number isbn")
            << QByteArray(R"([{"id":"6F1C2A4E-8B3D-4C5F-9A7E-1D2B3C4D5E6F","isbn":9}])");
        QTest::newRow("invalid uuid") << QByteArray(R"([{"id":"6F1C2A4E","isbn":"1"}])");
        // Braces are refused, although QUuid::fromString accepts them, so ids must be the bare
        // form.
        QTest::newRow("uuid in braces")
            << QByteArray(R"([{"id":"{6F1C2A4E-8B3D-4C5F-9A7E-1D2B3C4D5E6F}","isbn":"1"}])");
        QTest::newRow("uuid with non-hex")
            << QByteArray(R"([{"id":"6F1C2A4E-8B3D-4C5F-9A7E-1D2B3C4D5E6G","isbn":"1"}])");
        QTest::newRow("malformed record")
            << QByteArray(R"([{"id":"6F1C2A4E-8B3D-4C5F-9A7E-1D2B3C4D5E6F","isbn":"1",)"
                          R"("metadata":{"title":"T","authors":[],"isbn":"1"}}])");
        QTest::newRow("entry not an object") << QByteArray(R"(["6F1C2A4E"])");
    }
    void malformedFileLoadsEmpty()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(m_dir.filePath(u"lists"_qs)));
        write(path(), content);
        const ScanStore::Loaded loaded = ScanStore::read(path());
        QVERIFY(loaded.books.isEmpty());
        QVERIFY(loaded.unreadable);
    }

    void unwritableLocationIsSilent()
    {
        // A plain file stands where a directory is needed, so the path cannot be created; save
        // must give up quietly and leave no file.
        write(m_dir.filePath(u"plain-file"_qs), "x");
        const QString impossible = m_dir.filePath(u"plain-file/store.json"_qs);
        ScanStore::save({{firstId, u"1"_qs, ScannedBook::Looking {}}}, impossible);
        QVERIFY(!QFile::exists(impossible));
    }
};

QTEST_GUILESS_MAIN(TestScanStore)
#include "tst_scanstore.moc"
