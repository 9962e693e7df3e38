/*
 * Tests the ZIP writer and reader: CRC-32, DOS time stamps, building entries, the byte layout of a
 * small archive, round trips, refusal of damaged archives, and refusal of DEFLATE bodies that do
 * not match their declared size. Most tests patch little-endian header fields of the twoMembers
 * archive at fixed offsets. Those offsets hold only while twoMembers writes its two stored members
 * with one-character names. The external unzip check runs only when unzip is installed.
 */
#include "export/ZipFile.h"

#include "SheetTestSupport.h"

#include <QTest>

#include <zlib.h>

namespace {

// These are the time and date words that the "example" row of dosDateTime_data expects, so every
// archive built here is repeatable byte for byte.
constexpr ZipFile::DOSDateTime stamp {0x74BD, 0x5D8F};

// Writes the value little-endian, as ZIP headers store it; both positions must already lie inside
// bytes.
void put16(QByteArray &bytes, qsizetype at, std::uint16_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

// Writes the low half first, so put32(b, 0, 0x11223344) writes the bytes 44 33 22 11.
void put32(QByteArray &bytes, qsizetype at, std::uint32_t value)
{
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

std::uint32_t get32(const QByteArray &bytes, qsizetype at)
{
    // Bytes are read as unsigned char so values of 0x80 and above do not sign-extend. The top byte
    // is widened to 32 bits before its shift, because an int shifted left by 24 could overflow.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

// Two stored members, "a" (2 bytes) and "b" (3 bytes): local headers at 0 and
// 33, central directory at 67 (headers at 67 and 114), end record at 161.
QByteArray twoMembers()
{
    return ZipFile::write({ZipFile::Entry("a", "xy", stamp), ZipFile::Entry("b", "xyz", stamp)});
}

// A raw DEFLATE stream of `size` zero bytes, built without holding them.
QByteArray deflatedZeros(qint64 size)
{
    z_stream stream {};
    // Negative window bits give a raw stream with no zlib header or trailer, which is the form
    // that ZIP method 8 stores.
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // The same mebibyte of zeros is fed again and again, so memory stays fixed however large size
    // is.
    const QByteArray chunk(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    // The test is left >= 0 rather than > 0, so a size of 0 still makes one pass that finishes the
    // stream.
    for (qint64 left = size; left >= 0;) {
        const qint64 part = std::min<qint64>(left, chunk.size());
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
        stream.avail_in = uInt(part);
        left -= part;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled output buffer means deflate may hold more output, so the loop drains
        // it until a call leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&stream);
    return out;
}

// Builds a deflate entry by hand, so its declared size can differ from what the stream really
// inflates to; crc is not set.
ZipFile::Entry deflated(const QByteArray &stored, std::uint32_t declaredSize)
{
    ZipFile::Entry entry;
    entry.name = "x";
    entry.method = 8;
    entry.stored = stored;
    entry.uncompressedSize = declaredSize;
    return entry;
}

} // namespace

class TestZip : public QObject
{
    Q_OBJECT

private slots:
    void crc()
    {
        // The first value is the standard CRC-32 check value for the nine ASCII digits; empty
        // input gives 0.
        QCOMPARE(ZipFile::crc32("123456789"), 0xCBF43926u);
        QCOMPARE(ZipFile::crc32(""), 0u);
        const QByteArray data = QByteArray(5000, 'q') + "tail";
        QCOMPARE(ZipFile::crc32(data),
                 std::uint32_t(::crc32(0, reinterpret_cast<const Bytef *>(data.constData()),
                                       uInt(data.size()))));
    }

    void dosDateTime_data()
    {
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("date");
        QTest::newRow("example") << QDateTime(QDate(2026, 12, 15), QTime(14, 37, 58)) << 0x74BD
                                 << 0x5D8F;
        // Seconds are stored in two-second units, so 59 becomes 29.
        QTest::newRow("odd second halves down")
            << QDateTime(QDate(1980, 1, 1), QTime(0, 0, 59)) << 29 << 0x21;
        QTest::newRow("last year that fits")
            << QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58)) << 0xBF7D << 0xFF9F;
        // The year field clamps at its top value, 127 (0xFE00), while month 6 << 5 | day 2 = 0xC2
        // is kept. The time 1:02:04 gives 1 << 11 | 2 << 5 | 4 / 2 = 0x0842.
        QTest::newRow("later years clamp")
            << QDateTime(QDate(2300, 6, 2), QTime(1, 2, 4)) << 0x0842 << 0xFEC2;
        // With the year field at 0, only month 6 << 5 | day 2 = 0xC2 remains.
        QTest::newRow("earlier years give 0")
            << QDateTime(QDate(1970, 6, 2), QTime(0, 0)) << 0 << 0x00C2;
    }

    void dosDateTime()
    {
        QFETCH(QDateTime, local);
        QFETCH(int, time);
        QFETCH(int, date);
        const ZipFile::DOSDateTime dos = ZipFile::dosDateTime(local);
        QCOMPARE(dos.time, time);
        QCOMPARE(dos.date, date);
    }

    void newEntry()
    {
        // A thousand repeated bytes deflate to under 100, so the entry uses method 8; 0x0800 is
        // the ZIP flag bit for a UTF-8 name.
        const ZipFile::Entry text("xl/ü.xml", QByteArray(1000, 'a'), stamp);
        QCOMPARE(text.method, 8);
        QVERIFY(text.stored.size() < 100);
        QCOMPARE(text.flags, 0x0800);
        QCOMPARE(text.uncompressedSize, 1000u);
        QCOMPARE(text.contents().value(), QByteArray(1000, 'a'));

        const ZipFile::Entry one("b", "z", stamp);
        QCOMPARE(one.method, 0);
        QCOMPARE(one.stored, "z");

        const ZipFile::Entry empty("c", "", stamp);
        QCOMPARE(empty.method, 0);
        QCOMPARE(empty.crc, 0u);
        QCOMPARE(empty.uncompressedSize, 0u);
        QCOMPARE(empty.contents().value(), QByteArray());
    }

    void layout()
    {
        const QByteArray archive = twoMembers();
        // The size is 2 × 30 header bytes plus 1 + 2 and 1 + 3 name and data bytes, then 2 × 47
        // directory bytes and a 22-byte end record, 183 in all.
        QCOMPARE(archive.size(), 183);
        QCOMPARE(get32(archive, 0), 0x04034b50u);
        QCOMPARE(get32(archive, 33), 0x04034b50u);
        // The end record holds the directory size at +12 (two 47-byte central headers) and the
        // directory offset at +16. A central header holds its local-header offset at +42.
        QCOMPARE(get32(archive, 161 + 12), 94u);
        QCOMPARE(get32(archive, 161 + 16), 67u);
        QCOMPARE(get32(archive, 114 + 42), 33u);
        // Each 30-byte local header is followed by the name and then the stored data.
        QCOMPARE(archive.mid(30, 3), "axy");
    }

    void roundTrip()
    {
        const QList<ZipFile::Entry> written {
            ZipFile::Entry("[Content_Types].xml", QByteArray(300, 'c'), stamp),
            ZipFile::Entry("dir/名前.bin", "\x01\x02", {1, 2})};
        // The second entry uses time 1 and date 2, so the two words are checked apart from stamp.
        const auto read = ZipFile::read(ZipFile::write(written));
        QVERIFY(read);
        QCOMPARE(read->size(), 2);
        for (qsizetype i = 0; i < 2; ++i) {
            const ZipFile::Entry &a = written[i];
            const ZipFile::Entry &b = (*read)[i];
            QCOMPARE(b.name, a.name);
            QCOMPARE(b.flags, a.flags);
            QCOMPARE(b.method, a.method);
            QCOMPARE(b.time, a.time);
            QCOMPARE(b.date, a.date);
            QCOMPARE(b.crc, a.crc);
            QCOMPARE(b.uncompressedSize, a.uncompressedSize);
            QCOMPARE(b.stored, a.stored);
        }
    }

    void readerChecksWithUnzip()
    {
        if (!SheetTest::hasUnzip())
            QSKIP("unzip is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("t.zip");
        // The writer's output is judged by an external tool; these entries are given no time
        // stamp.
        QVERIFY(SheetTest::writeFile(
            path,
            ZipFile::write({ZipFile::Entry("a/ü.txt", QByteArray(4000, 'u')),
                            ZipFile::Entry("b", "1"), ZipFile::Entry("empty", "")})));
        const auto result = SheetTest::run("unzip", {"-t", path});
        QVERIFY2(result.exitCode == 0, result.out + result.err);
    }

    void comments()
    {
        QByteArray longest = twoMembers();
        // The end record's last two bytes are its comment length. A comment of 65535 bytes is the
        // longest possible, and the reader must still find the signature behind it.
        put16(longest, longest.size() - 2, 65535);
        longest += QByteArray(65535, 'c');
        QCOMPARE(ZipFile::read(longest)->size(), 2);

        QByteArray tooLong = twoMembers();
        put16(tooLong, tooLong.size() - 2, 65535);
        // One byte more than any comment can hold puts the end record out of reach, so the archive
        // must be refused.
        tooLong += QByteArray(65536, 'c');
        QVERIFY(!ZipFile::read(tooLong));

        const QByteArray endOnly = ZipFile::write({});
        // An empty archive is only the 22-byte end record; dropping its first byte breaks the
        // signature.
        QCOMPARE(endOnly.size(), 22);
        QCOMPARE(ZipFile::read(endOnly)->size(), 0);
        QVERIFY(!ZipFile::read(endOnly.mid(1)));
    }

    void dataDescriptorFlagCleared()
    {
        QByteArray archive = twoMembers();
        // Flags sit at offset 6 of a local header and offset 8 of a central header; 0x0808 adds
        // bit 3, the data-descriptor bit, to the UTF-8 bit.
        put16(archive, 6, 0x0808);
        put16(archive, 67 + 8, 0x0808);
        const auto entries = ZipFile::read(archive);
        // The reader clears bit 3, so writing the entries again reproduces the original archive.
        QCOMPARE(entries->first().flags, 0x0800);
        const QByteArray again = ZipFile::write(*entries);
        QCOMPARE(again, twoMembers());
    }

    void localExtraFieldLonger()
    {
        QByteArray archive = twoMembers();
        // Give member "a" a 4-byte local extra field and move everything after.
        archive.insert(31, "EXTR");
        // Offset 28 is the local extra-field length. The central header still says 0, so the
        // reader must find the data using the local header's length.
        put16(archive, 28, 4);
        // The second central header has moved to 118, so its local offset becomes 33 + 4. The end
        // record is now at 165 and points to the directory at 67 + 4.
        put32(archive, 114 + 4 + 42, 37);
        put32(archive, 161 + 4 + 16, 71);
        const auto entries = ZipFile::read(archive);
        QVERIFY(entries);
        QCOMPARE((*entries)[0].stored, "xy");
        QCOMPARE((*entries)[1].stored, "xyz");
    }

    // Each mutation of a valid archive must be refused without reading past
    // its end (the sanitizers watch that).
    void hostileArchives_data()
    {
        QTest::addColumn<QByteArray>("archive");
        const QByteArray good = twoMembers();
        QByteArray a;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("21 bytes") << QByteArray(21, '\0');
        // The end record is kept, but only 53 of the 94 directory bytes remain.
        QTest::newRow("cut in directory") << good.left(120) + good.right(22);
        QTest::newRow("no end record") << good.left(160);
        a = good;
        a[67] = 'X';
        QTest::newRow("directory signature") << a;
        a = good;
        a[33] = 'X';
        QTest::newRow("local signature") << a;
        a = good;
        put16(a, 67 + 8, 0x0801);
        QTest::newRow("encrypted") << a;
        a = good;
        // An entry count of 0xFFFF and a directory offset of 0xFFFFFFFF are the values that send a
        // reader to ZIP64 records.
        put16(a, 161 + 10, 0xFFFF);
        QTest::newRow("ZIP64 entry count") << a;
        a = good;
        put32(a, 161 + 16, 0xFFFFFFFF);
        QTest::newRow("ZIP64 directory offset") << a;
        a = good;
        // This offset plus the 94-byte directory size overflows 32 bits.
        put32(a, 161 + 16, 0xFFFFFFF0);
        QTest::newRow("directory offset wraps") << a;
        a = good;
        put16(a, 161 + 10, 3);
        QTest::newRow("more entries than headers") << a;
        a = good;
        // Fields of the second central header: the local-header offset at +42, the compressed size
        // at +20 and the name length at +28.
        put32(a, 114 + 42, 0xFFFFFFF0);
        QTest::newRow("local offset wraps") << a;
        a = good;
        // A local header at 160 needs 30 bytes, but only 23 remain.
        put32(a, 114 + 42, 160);
        QTest::newRow("local header cut") << a;
        a = good;
        put32(a, 114 + 20, 0xFFFFFFF0);
        QTest::newRow("compressed size wraps") << a;
        a = good;
        put32(a, 114 + 20, 200);
        QTest::newRow("data past end") << a;
        a = good;
        // Both headers claim most of the archive as their data: read as
        // given, a few thousand such headers would copy it thousands of times.
        put32(a, 67 + 20, 150);
        put32(a, 114 + 20, 150);
        // Pointing the second header at local header 0 makes both members claim one range.
        put32(a, 114 + 42, 0);
        QTest::newRow("members overlap") << a;
        a = good;
        put16(a, 114 + 28, 0xFFF0);
        QTest::newRow("name past end") << a;
        a = good;
        // The byte 0xFF never occurs in UTF-8; byte 46 of a central header is the first byte of
        // its name.
        a[114 + 46] = '\xFF';
        QTest::newRow("name not UTF-8") << a;
    }

    void hostileArchives()
    {
        QFETCH(QByteArray, archive);
        QVERIFY(!ZipFile::read(archive));
    }

    void contents_data()
    {
        QTest::addColumn<ZipFile::Entry>("entry");
        QTest::addColumn<bool>("readable");
        // The text is 6 × 200 = 1200 bytes.
        const QByteArray text = QByteArray("<row/>").repeated(200);
        const QByteArray stream = *ZipFile::deflate(text);
        QTest::newRow("exact size") << deflated(stream, 1200) << true;
        // The body is expected to be cut to the declared 1000 bytes rather than refused.
        QTest::newRow("longer stream is cut") << deflated(stream, 1000) << true;
        // The stream ends one byte before the declared size.
        QTest::newRow("stream ends short") << deflated(stream, 1201) << false;
        QTest::newRow("stream truncated")
            << deflated(stream.left(stream.size() / 2), 1200) << false;
        QTest::newRow("not deflate") << deflated(QByteArray(64, '\xFF'), 100) << false;
        QTest::newRow("size beyond cap") << deflated(stream, 300'000'000) << false;
        QTest::newRow("size no stream could reach")
            << deflated(QByteArray(1024, '\0'), 200'000'000) << false;
        ZipFile::Entry bzip = deflated(text, 1200);
        bzip.method = 12;
        QTest::newRow("unknown method") << bzip << false;
        QTest::newRow("deflate bomb") << deflated(deflatedZeros(400'000'000), 400'000'000) << false;
    }

    void contents()
    {
        QFETCH(ZipFile::Entry, entry);
        QFETCH(bool, readable);
        const std::optional<QByteArray> contents = entry.contents();
        QCOMPARE(bool(contents), readable);
        // Success means exactly the declared size, so the "longer stream is cut" row yields 1000
        // bytes.
        if (readable)
            QCOMPARE(contents->size(), qsizetype(entry.uncompressedSize));
    }
};

QTEST_GUILESS_MAIN(TestZip)
#include "tst_zip.moc"
