/*
 * Checks the MARC export in three forms: the field list that marcFields builds from a book, the
 * ISO 2709 bytes that marc writes, and the MARCXML text that marcxml writes. The helpers in the
 * anonymous namespace print fields as one-line strings and parse ISO output back through its
 * leader and directory. This lets tests check lengths, offsets and delimiters instead of only
 * comparing whole files. The later ISO tests push values past field and record limits and check
 * which fields survive and where values are cut. The last test compares the layout that
 * yaz-marcdump reports for the export with its report for a real record.
 */
#include "BibliographicSamples.h"

#include "export/MARCExport.h"

#include <QTest>

using namespace Samples;
using namespace ExportService;

namespace {

// "245 10 $aSalt :$bA Novel" or "001 9781234567897".
QStringList described(const QList<MARCField> &fields)
{
    QStringList lines;
    for (const MARCField &field : fields) {
        // A control field prints as tag and value only; anything that is not a control field is
        // read as a data field by the std::get below.
        if (const auto *control = std::get_if<MARCControlField>(&field)) {
            lines << control->tag + u' ' + control->value;
            continue;
        }
        const auto &data = std::get<MARCDataField>(field);
        // Indicators follow the tag with no separator, so blank ones show as spaces: a 020 with
        // two blank indicators reads "020    $a…", four spaces before the first subfield.
        QString line = data.tag + u' ' + data.ind1 + data.ind2 + u' ';
        for (const MARCSubfield &subfield : data.subfields)
            line += u'$' + subfield.code + subfield.value;
        lines << line;
    }
    return lines;
}

// One field read back from an ISO 2709 record: the three-byte tag from its directory entry and its
// bytes from the data area.
struct IsoField
{
    QByteArray tag;
    QByteArray data; // without the field terminator
};

// Reads an ISO 2709 file by its leader and directories; returns what is
// wrong with it, or an empty text.
QString isoProblem(const QByteArray &file, QList<QList<IsoField>> &records)
{
    // start is the first byte of the current record; each pass checks one record and then jumps by
    // its declared length, so records must follow each other with no gap.
    qsizetype start = 0;
    while (start < file.size()) {
        const QByteArray leader = file.mid(start, 24);
        bool lengthOK = false;
        bool baseOK = false;
        // Leader bytes 0–4 hold the record length and bytes 12–16 the base address of the data;
        // for "00103nam a2200061 a 4500" these are 103 and 61.
        const qsizetype length = leader.left(5).toLongLong(&lengthOK);
        const qsizetype base = leader.mid(12, 5).toLongLong(&baseOK);
        // The rest of the leader must match fixed text byte for byte, so any other value in those
        // positions is reported as a bad leader.
        if (leader.size() < 24 || !lengthOK || !baseOK || leader.mid(5, 7) != "nam a22"
            || leader.mid(17) != " a 4500")
            return u"bad leader at %1"_qs.arg(start);
        // 99999 is the largest five-digit length, and the record's last byte must be the record
        // terminator 0x1D.
        if (length > 99999 || start + length > file.size() || file[start + length - 1] != '\x1D')
            return u"bad record length at %1"_qs.arg(start);
        // The directory is 12-byte entries after the 24-byte leader, closed by a field terminator
        // just before the base. So base − 25 must be a multiple of 12: base 61 leaves 36 bytes,
        // three entries.
        if (file[start + base - 1] != '\x1E' || (base - 25) % 12 != 0)
            return u"bad base address at %1"_qs.arg(start);
        QList<IsoField> fields;
        // Each entry's start offset must equal the sum of the earlier field lengths, which rejects
        // gaps, overlaps and entries out of data order.
        qsizetype expectedStart = 0;
        for (qsizetype entry = start + 24; entry < start + base - 1; entry += 12) {
            // An entry is a 3-byte tag, a 4-byte length that includes the field terminator, and a
            // 5-byte offset from the base. So "020001800014" means tag 020, 18 bytes, starting 14
            // bytes into the data.
            const qsizetype fieldLength = file.mid(entry + 3, 4).toLongLong();
            const qsizetype fieldStart = file.mid(entry + 7, 5).toLongLong();
            const qsizetype at = start + base + fieldStart;
            // A length below 1 would make the terminator check read outside the field; 9999 is the
            // four-digit maximum.
            if (fieldStart != expectedStart || fieldLength > 9999 || fieldLength < 1
                || file[at + fieldLength - 1] != '\x1E')
                return u"bad directory entry at %1"_qs.arg(entry);
            // The terminator is dropped from the stored data; a 0x1D or 0x1E still inside it would
            // split the field for any reader.
            const QByteArray data = file.mid(at, fieldLength - 1);
            if (data.contains('\x1D') || data.contains('\x1E'))
                return u"delimiter inside field at %1"_qs.arg(at);
            fields.append({file.mid(entry, 3), data});
            expectedStart += fieldLength;
        }
        // Base, field bytes and the final record terminator must add up to the declared length: in
        // the example 61 + (14 + 18 + 9) + 1 = 103.
        if (base + expectedStart + 1 != length)
            return u"data area does not fill the record at %1"_qs.arg(start);
        records.append(fields);
        start += length;
    }
    // An empty result means every record parsed, and records holds one field list per record in
    // file order.
    return QString();
}

// On a parse problem or a record count other than one, this only warns. It returns the first
// record or an empty list, so callers check isEmpty before indexing.
QList<IsoField> onlyRecord(const QByteArray &file)
{
    QList<QList<IsoField>> records;
    const QString problem = isoProblem(file, records);
    if (!problem.isEmpty() || records.size() != 1)
        qWarning() << "unreadable record:" << problem;
    return records.value(0);
}

QList<QByteArray> tagsOf(const QList<IsoField> &fields)
{
    QList<QByteArray> tags;
    for (const IsoField &field : fields)
        tags << field.tag;
    return tags;
}

bool isValidUTF8(const QByteArray &bytes)
{
    // Decoding turns each invalid byte sequence into U+FFFD, so its presence marks invalid input;
    // a real U+FFFD in the bytes would also fail this check.
    return !QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter);
}

} // namespace

class TestMARCExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fields_data()
    {
        QTest::addColumn<BookMetadata>("book");
        QTest::addColumn<QStringList>("expected");

        // With no author, 245 gets first indicator 0; the rows below with a 100 or 110 get 1.
        QTest::newRow("minimal") << minimal()
                                 << QStringList {u"001 9781234567897"_qs,
                                                 u"020    $a9781234567897"_qs, u"245 00 $aSalt"_qs};

        BookMetadata authors = minimal();
        authors.authors = {person(u"Ada"_qs, u"Moreno"_qs), corporate(u"Example Society"_qs),
                           person(u"Bo"_qs, u"Lind"_qs)};
        authors.subtitle = u"A Novel"_qs;
        // The first author, when personal, becomes 100 as "Surname, Given". The rest follow as 710
        // or 700 in their original order. A subtitle adds " :" to $a and goes in $b.
        QTest::newRow("personal first, corporate added, subtitle")
            << authors << QStringList {u"001 9781234567897"_qs,    u"020    $a9781234567897"_qs,
                                       u"100 1  $aMoreno, Ada"_qs, u"710 2  $aExample Society"_qs,
                                       u"700 1  $aLind, Bo"_qs,    u"245 10 $aSalt :$bA Novel"_qs};

        BookMetadata corporateFirst = minimal();
        corporateFirst.authors = {corporate(u"Example Society"_qs), person(u"Bo"_qs, u"Lind"_qs)};
        corporateFirst.subtitle = QString();
        // A corporate first author takes 110 instead; an empty subtitle adds neither $b nor the "
        // :" ending.
        QTest::newRow("corporate first, empty subtitle")
            << corporateFirst
            << QStringList {u"001 9781234567897"_qs, u"020    $a9781234567897"_qs,
                            u"110 2  $aExample Society"_qs, u"700 1  $aLind, Bo"_qs,
                            u"245 10 $aSalt"_qs};

        BookMetadata full = dozen().first();
        // This row fixes the full field order. 260 joins its parts with " :", "," and a final "."
        // after the year. 300 adds " p." to a plain page count. Each tag is its own 650 ending in
        // a period, and 856 keeps the URL unchanged, ? and & included.
        QTest::newRow("every field in order")
            << full
            << QStringList {u"001 9781234567897"_qs,
                            u"020    $a9781234567897"_qs,
                            u"100 1  $aMoreno, Ada"_qs,
                            u"700 1  $aLind, Bo"_qs,
                            u"245 10 $aThe Salt Roads :$bA Novel"_qs,
                            u"260    $aLyon :$bAtelier Nord,$c1999."_qs,
                            u"300    $a320 p."_qs,
                            u"650  0 $aHistory."_qs,
                            u"650  0 $aMaps."_qs,
                            u"500    $aFirst edition."_qs,
                            u"856 40 $uhttps://example.org/books/salt?a=1&b=2"_qs};
    }
    void fields()
    {
        QFETCH(BookMetadata, book);
        QFETCH(QStringList, expected);
        QCOMPARE(described(marcFields(book)), expected);
    }

    // The fields after 245 for single changes to a minimal book.
    void laterFields_data()
    {
        QTest::addColumn<BookMetadata>("book");
        QTest::addColumn<QStringList>("expected");
        // Each row is minimal() with exactly one change applied, so the expected list shows only
        // what that change adds.
        auto with = [](auto change) {
            BookMetadata book = minimal();
            change(book);
            return book;
        };
        // 260 punctuation appears only between parts that are present: a place alone has no " :",
        // and the year always ends with ".".
        QTest::newRow("place alone") << with([](BookMetadata &b) { b.place = u"Lyon"_qs; })
                                     << QStringList {u"260    $aLyon"_qs};
        QTest::newRow("publisher alone")
            << with([](BookMetadata &b) { b.publisher = u"Atelier Nord"_qs; })
            << QStringList {u"260    $bAtelier Nord"_qs};
        QTest::newRow("year alone") << with([](BookMetadata &b) { b.publicationYear = 2001; })
                                    << QStringList {u"260    $c2001."_qs};
        QTest::newRow("place and year") << with([](BookMetadata &b) {
            b.place = u"Lyon"_qs;
            b.publicationYear = 2001;
        }) << QStringList {u"260    $aLyon$c2001."_qs};
        // A field set to an empty string still counts as present, so empty place and publisher
        // give "$a :$b".
        QTest::newRow("empty place and publisher") << with([](BookMetadata &b) {
            b.place = QString();
            b.publisher = QString();
        }) << QStringList {u"260    $a :$b"_qs};
        // Full-width digits, Roman numeral and fraction characters and 三 are all treated as a page
        // count and get " p.". Letters such as "xii" or a unit such as "S." leave the text
        // unchanged, while empty text still gets " p.".
        QTest::newRow("pages digits") << with([](BookMetadata &b) { b.numberOfPages = u"320"_qs; })
                                      << QStringList {u"300    $a320 p."_qs};
        QTest::newRow("pages full-width digits")
            << with([](BookMetadata &b) { b.numberOfPages = u"３２０"_qs; })
            << QStringList {u"300    $a３２０ p."_qs};
        QTest::newRow("pages numerals and fractions")
            << with([](BookMetadata &b) { b.numberOfPages = u"Ⅻ½三"_qs; })
            << QStringList {u"300    $aⅫ½三 p."_qs};
        QTest::newRow("pages with letters")
            << with([](BookMetadata &b) { b.numberOfPages = u"xii, 320"_qs; })
            << QStringList {u"300    $axii, 320"_qs};
        QTest::newRow("pages with unit")
            << with([](BookMetadata &b) { b.numberOfPages = u"320 S."_qs; })
            << QStringList {u"300    $a320 S."_qs};
        QTest::newRow("empty pages") << with([](BookMetadata &b) { b.numberOfPages = QString(); })
                                     << QStringList {u"300    $a p."_qs};
        // Even an empty note produces a 500 with an empty $a.
        QTest::newRow("tag, empty note, url") << with([](BookMetadata &b) {
            b.tags = {u"Maps"_qs};
            b.note = QString();
            b.url = u"https://example.org/"_qs;
        })
                                              << QStringList {u"650  0 $aMaps."_qs, u"500    $a"_qs,
                                                              u"856 40 $uhttps://example.org/"_qs};
    }
    void laterFields()
    {
        QFETCH(BookMetadata, book);
        QFETCH(QStringList, expected);
        // mid(3) skips 001, 020 and 245, which minimal() always produces, leaving only the fields
        // each change adds.
        QCOMPARE(described(marcFields(book)).mid(3), expected);
    }

    void isoRecordExample()
    {
        // Trace: 001 is 13 ISBN digits plus terminator, 14 bytes at 0. 020 is two indicators,
        // delimiter, code, 13 digits and terminator, 18 bytes at 14. 245 is "00", delimiter, "a",
        // "Salt" and terminator, 9 bytes at 32.
        const QByteArray expected =
            "00103nam a2200061 a 4500001001400000020001800014245000900032\x1E"
            "9781234567897\x1E"
            "  \x1F"
            "a9781234567897\x1E"
            "00\x1F"
            "aSalt\x1E\x1D";
        QCOMPARE(marc({minimal()}), expected);
        // No books give no bytes at all, not an empty leader.
        QCOMPARE(marc({}), QByteArray());
    }

    void isoCountsUTF8Bytes()
    {
        // Lengths count UTF-8 bytes: "Été" is three characters but five bytes, one more than
        // "Salt". So 245 grows from 9 to 10 and the record from 103 to 104.
        const QByteArray record = marc({minimal(u"Été"_qs)});
        QVERIFY(
            record.startsWith("00104nam a2200061 a 4500001001400000020001800014245001000032\x1E"));
        QCOMPARE(record.size(), 104);
        const QList<IsoField> fields = onlyRecord(record);
        QVERIFY(!fields.isEmpty());
        QCOMPARE(fields.last().data,
                 QByteArray("00\x1F"
                            "a\xC3\x89t\xC3\xA9"));
    }

    void isoRecordsBackToBack()
    {
        // A multi-book file must be exactly the single-book records concatenated, with nothing
        // between them.
        const QList<BookMetadata> books = dozen();
        QByteArray concatenated;
        for (const BookMetadata &book : books)
            concatenated += marc({book});
        const QByteArray file = marc(books);
        QCOMPARE(file, concatenated);
        QList<QList<IsoField>> records;
        QCOMPARE(isoProblem(file, records), QString());
        QCOMPARE(records.size(), books.size());
    }

    void isoDropsDelimiters()
    {
        // The three MARC delimiters, U+FFFE, U+FFFF and an unpaired surrogate are all removed from
        // values, so the dirty book must write the same bytes as the clean one.
        BookMetadata dirty = minimal(u"Sa\u001Dlt\u001E\u001F"_qs);
        dirty.note = u"\uFFFEfirst\u001F\uFFFF"_qs + QChar(0xD800); // unpaired surrogate
        BookMetadata clean = minimal(u"Salt"_qs);
        clean.note = u"first"_qs;
        QCOMPARE(marc({dirty}), marc({clean}));
        // Other controls are data and stay.
        QVERIFY(marc({minimal(u"a\tb\u0007"_qs)}).contains("a\tb\x07\x1E"));
    }

    void isoFieldCutAtCharacterBoundary_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("fieldLength");
        // A 500 field is two indicators, delimiter and code, the value and the
        // terminator: 5 bytes around a value of at most 9,994 bytes.
        QTest::newRow("ascii") << QString(20000, u'x') << 9999;
        // 6000 é are 12000 bytes; 9994 is even, so 4997 whole letters fill the value exactly and
        // the field is 9999.
        QTest::newRow("two-byte letters, boundary on the limit") << QString(6000, u'é') << 9999;
        // With a leading x, 1 + 2k bytes can reach only 9993, since the next é would need 9995,
        // giving a field of 9998.
        QTest::newRow("two-byte letters, one byte short") << u"x"_qs + QString(6000, u'é') << 9998;
        // Four-byte characters fit 2498 times, 9992 bytes, so the field is 9997.
        QTest::newRow("four-byte characters") << u"𝄞"_qs.repeated(3000) << 9997;
        QTest::newRow("fits unchanged") << QString(9994, u'x') << 9999;
    }
    void isoFieldCutAtCharacterBoundary()
    {
        QFETCH(QString, note);
        QFETCH(int, fieldLength);
        BookMetadata book = minimal();
        book.note = note;
        const QList<IsoField> fields = onlyRecord(marc({book}));
        QVERIFY(!fields.isEmpty());
        QCOMPARE(tagsOf(fields).last(), QByteArray("500"));
        const QByteArray data = fields.last().data;
        // data excludes the terminator, hence the +1; mid(4) skips indicators, delimiter and code,
        // and the remaining value must be a prefix of the note.
        QCOMPARE(data.size() + 1, fieldLength);
        QVERIFY(isValidUTF8(data));
        QVERIFY(note.startsWith(QString::fromUtf8(data.mid(4))));
    }

    void isoCutLeavesNoDanglingSubfield()
    {
        // The 9994-byte title plus " :" already fills 245, so the field must hold only $a, with no
        // delimiter left at the end for $b.
        BookMetadata book = minimal(QString(9994, u't'));
        book.subtitle = u"Subtitle"_qs; // a: title + " :" fills the field; b must not dangle
        const QList<IsoField> fields = onlyRecord(marc({book}));
        QVERIFY(!fields.isEmpty());
        const QByteArray title = fields.last().data;
        QVERIFY(title.size() <= 9998);
        QVERIFY(!title.endsWith('\x1F'));
        QCOMPARE(title.count('\x1F'), 1);
    }

    void isoRecordDropsSubjectsThenNotes()
    {
        BookMetadata book = minimal();
        // Forty subjects of about 5000 bytes each, plus a 9000-byte note, far exceed one record,
        // so some trailing subjects must go while the note stays.
        book.tags = QStringList(40, QString(5000, u's'));
        for (qsizetype i = 0; i < book.tags.size(); ++i)
            book.tags[i] += QString::number(i);
        book.note = QString(9000, u'n');
        const QByteArray record = marc({book});
        const QList<IsoField> fields = onlyRecord(record);
        QVERIFY(!fields.isEmpty());
        QVERIFY(record.size() <= 99999);
        const qsizetype subjects = tagsOf(fields).count("650");
        QVERIFY(subjects > 0 && subjects < 40);
        // A 12-byte directory entry plus a 650 of at least 5007 bytes (5000 letters, two
        // indicators, delimiter, code, period and terminator) must not fit.
        QVERIFY(record.size() + 12 + 5000 + 7 > 99999); // one more subject would not fit
        // fields[3] is the first 650, since 001, 020 and 245 come first; the kept subjects must be
        // the first ones, in order.
        QVERIFY(fields[3].data.endsWith("s0.")); // the first subjects stay
        QVERIFY(
            fields[3 + subjects - 1].data.endsWith("s" + QByteArray::number(subjects - 1) + "."));
        QCOMPARE(tagsOf(fields).last(), QByteArray("500"));
    }

    void isoRecordKeepsIdentityWhenAllElseIsTooLong()
    {
        // Every value here is oversized, and fifteen 9000-byte authors alone exceed the record
        // limit. The record must still keep 001, 020, the first 100 and 245, and drop the subject
        // and note.
        BookMetadata book = minimal(QString(12000, u't'), QString(12000, u'9'));
        for (int i = 0; i < 15; ++i)
            book.authors << person(u"Ada"_qs, QString(9000, u'm'));
        book.tags = {QString(9000, u's')};
        book.note = QString(9000, u'n');
        const QByteArray record = marc({book});
        QVERIFY(record.size() <= 99999);
        const QList<QByteArray> tags = tagsOf(onlyRecord(record));
        QVERIFY(tags.size() >= 3);
        QCOMPARE(tags.mid(0, 3), (QList<QByteArray> {"001", "020", "100"}));
        QVERIFY(tags.contains("245"));
        QVERIFY(!tags.contains("650"));
        QVERIFY(!tags.contains("500"));
    }

    // A catalogue answer may list any number of authors: the record keeps the
    // first ones that fit, in order, and trimming the rest must not take time
    // that grows with the square of their number.
    void isoRecordWithThousandsOfAuthors()
    {
        BookMetadata book = minimal();
        // 100000 authors cannot all fit. The record keeps the first few thousand and 245 stays
        // last.
        for (int i = 0; i < 100000; ++i)
            book.authors << person(u"Ada"_qs, u"Moreno %1"_qs.arg(i));
        const QByteArray record = marc({book});
        QVERIFY(record.size() <= 99999);
        const QList<IsoField> fields = onlyRecord(record);
        const QList<QByteArray> tags = tagsOf(fields);
        QVERIFY(tags.size() > 2000);
        QCOMPARE(tags.mid(0, 3), (QList<QByteArray> {"001", "020", "100"}));
        QCOMPARE(tags.last(), QByteArray("245"));
        // fields[2] is the 100 and each later field a 700, so field i must hold author i − 2;
        // mid(4) skips indicators, delimiter and code.
        for (qsizetype i = 2; i < fields.size() - 1; ++i)
            QCOMPARE(fields[i].data.mid(4), "Moreno " + QByteArray::number(i - 2) + ", Ada");
    }

    void marcxmlExample()
    {
        // MARCXML escapes &, <, > and " in values, writes the leader's length and base address as
        // zeros, and applies the same 245 subtitle rule as ISO output.
        BookMetadata book = minimal(u"Salt & <Sea>"_qs);
        book.subtitle = u"\"Deep\" waters"_qs;
        book.authors = {person(u"Ada"_qs, u"Moreno"_qs)};
        const QString expected =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n"
                           "  <record>\n"
                           "    <leader>00000nam a2200000 a 4500</leader>\n"
                           "    <controlfield tag=\"001\">9781234567897</controlfield>\n"
                           "    <datafield tag=\"020\" ind1=\" \" ind2=\" \">\n"
                           "      <subfield code=\"a\">9781234567897</subfield>\n"
                           "    </datafield>\n"
                           "    <datafield tag=\"100\" ind1=\"1\" ind2=\" \">\n"
                           "      <subfield code=\"a\">Moreno, Ada</subfield>\n"
                           "    </datafield>\n"
                           "    <datafield tag=\"245\" ind1=\"1\" ind2=\"0\">\n"
                           "      <subfield code=\"a\">Salt &amp; &lt;Sea&gt; :</subfield>\n"
                           "      <subfield code=\"b\">&quot;Deep&quot; waters</subfield>\n"
                           "    </datafield>\n"
                           "  </record>\n"
                           "</collection>\n");
        QCOMPARE(marcxml({book}), expected);
        // No books give only the XML declaration and an empty collection element.
        QCOMPARE(marcxml({}),
                 u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n"
                 "</collection>\n"_qs);
    }

    // yaz-marcdump -v describes the leader's layout and each directory entry;
    // ours must read like a real catalogue record and raise no complaint.
    void structureMatchesRealRecords()
    {
        REQUIRE_READER("yaz-marcdump");
        const QString fixture =
            QStringLiteral(VARNELO_FIXTURES_DIR "/catalogues/marc/pymarc_one.mrc");
        // The test is skipped rather than failed when the fixture file is absent.
        if (!QFile::exists(fixture))
            QSKIP("the shared MARC fixtures are missing");
        QFile real(fixture);
        QVERIFY(real.open(QIODevice::ReadOnly));
        QTemporaryDir dir;
        const ReaderRun theirs =
            runReader(dir, u"yaz-marcdump"_qs, {u"-v"_qs}, real.readAll(), u"real.mrc"_qs);
        const ReaderRun ours =
            runReader(dir, u"yaz-marcdump"_qs, {u"-v"_qs}, marc(dozen()), u"ours.mrc"_qs);
        QCOMPARE(ours.exitCode, 0);

        // Keeps only the lines yaz-marcdump -v prints for the leader's fixed layout. There are
        // five per record, so the real record's first five must repeat unchanged for each of ours.
        auto layout = [](const QByteArray &output) {
            QList<QByteArray> lines;
            for (const QByteArray &line : output.split('\n')) {
                if (line.startsWith("(Indicator") || line.startsWith("(Identifier")
                    || line.startsWith("(Length "))
                    lines << line;
            }
            return lines;
        };
        const QList<QByteArray> theirLayout = layout(theirs.output).mid(0, 5);
        QCOMPARE(theirLayout.size(), 5);
        const QList<QByteArray> ourLayout = layout(ours.output);
        QCOMPARE(ourLayout.size(), 5 * dozen().size());
        for (qsizetype i = 0; i < ourLayout.size(); ++i)
            QCOMPARE(ourLayout[i], theirLayout[i % 5]);

        // Any parenthesised line not starting with one of these prefixes, and any XML comment,
        // counts as a complaint; a "(Directory offset" line passes only when it names a tag.
        static const QList<QByteArray> plainPrefixes {
            "(Record length", "(Indicator", "(Identifier",    "(Base address",
            "(Length ",       "(Tag: ",     "(controlfield:", "(subfield:"};
        for (const QByteArray &line : ours.output.split('\n')) {
            const bool complaint = line.startsWith("<!--")
                || (line.startsWith('(')
                    && std::none_of(plainPrefixes.begin(), plainPrefixes.end(),
                                    [&](const QByteArray &p) { return line.startsWith(p); })
                    && !(line.startsWith("(Directory offset") && line.contains(": Tag ")));
            QVERIFY2(!complaint, line.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestMARCExport)
#include "tst_marc_export.moc"
