/*
 * Checks MARCRecord on SRU answers built by sruAnswer and marcRecord from short "tag $code value"
 * lines, and on saved catalogue answers. The read and record helpers send each body through
 * MARCRecord::Reader::read, so most tests look only at the first record parsed. The tests cover
 * reading first: which elements become records, control fields and data fields. They then cover
 * the queries fields, value and values, the text cleaners cleaned, cleanedImprint and pageCount,
 * and finally bookMetadata. bookMetadata picks the title, imprint, pages and tags from the record
 * and takes the authors and URL from its caller. In the data-driven tests, an empty string or zero
 * in the expected column means the result is absent.
 */
#include "CatalogueTestSupport.h"
#include "lookup/MARCReader.h"

class TestMARCRecord : public QObject
{
    Q_OBJECT

private:
    // Folds a failed read (nullopt) into an empty list, so callers cannot tell a parse failure
    // from an answer without records. Tests that need that difference call Reader::read directly.
    static QList<MARCRecord> read(const QByteArray &body)
    {
        return MARCRecord::Reader::read(body).value_or(QList<MARCRecord>());
    }
    // Wraps the lines as the single record of an SRU answer. value(0) yields a default MARCRecord
    // when nothing was read, so a broken body shows up as failed comparisons rather than an
    // out-of-range access.
    static MARCRecord record(const QStringList &lines)
    {
        const QList<MARCRecord> records = read(sruAnswer({marcRecord(lines)}));
        return records.value(0);
    }

private Q_SLOTS:
    void readerTakesOneRecordPerRecordData()
    {
        // Envelope and records carry different prefixes; the envelope's own
        // per-record elements must not count as records.
        const QByteArray body =
            sruAnswer({marcRecord({"001 a", "245 $aOne"}), marcRecord({"001 b"}, QString())});
        // Exactly two records come back, one per record payload, even though the second marcRecord
        // call passes an empty QString() as its second argument.
        const QList<MARCRecord> records = read(body);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].control.value("001"), u"a"_qs);
        QCOMPARE(records[0].dataFields,
                 QList<MARCField>({MARCField {u"245"_qs, {{u"a"_qs, u"One"_qs}}}}));
        QCOMPARE(records[1].control.value("001"), u"b"_qs);
    }

    // A bare collection outside an SRU envelope is still a successful read, not nullopt, but it
    // yields no records. realAnswers checks the same thing with a saved collection file.
    void readerIgnoresBareCollections()
    {
        const QByteArray body = "<collection><record><datafield tag=\"245\"><subfield "
                                "code=\"a\">T</subfield></datafield></record></collection>";
        const std::optional<QList<MARCRecord>> records = MARCRecord::Reader::read(body);
        QVERIFY(records);
        QVERIFY(records->isEmpty());
    }

    void readerKeepsWhatTheRecordSays()
    {
        // The reader's rules: a repeated control tag keeps its last value, trimmed. A control
        // field without a tag and a subfield without a code are dropped, yet a datafield without a
        // tag is kept with an empty tag. Entities are decoded and text is trimmed. CDATA content
        // is not collected, so subfield b holds only "x".
        const QByteArray body = sruAnswer({QStringLiteral(
            "<record><controlfield tag=\"001\">old</controlfield>"
            "<controlfield tag=\"001\">\n  new \n</controlfield>"
            "<controlfield>no tag</controlfield>"
            "<datafield tag=\"245\"><subfield code=\"a\"> A &amp; B </subfield>"
            "<subfield>no code</subfield><subfield code=\"b\"><![CDATA[hidden]]>x</subfield>"
            "</datafield><datafield><subfield code=\"a\">untagged</subfield></datafield>"
            "</record>")});
        const QList<MARCRecord> records = read(body);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].control, (QHash<QString, QString> {{u"001"_qs, u"new"_qs}}));
        const QList<MARCField> expected {{u"245"_qs, {{u"a"_qs, u"A & B"_qs}, {u"b"_qs, u"x"_qs}}},
                                         {QString(), {{u"a"_qs, u"untagged"_qs}}}};
        QCOMPARE(records[0].dataFields, expected);
    }

    void queries()
    {
        // fields matches the whole tag exactly, so "65" finds nothing. value walks the fields in
        // order and returns the first matching subfield; it skips the field that holds only $x and
        // yields "first". values gathers every repeat of a code within one field.
        const MARCRecord r = record({"650 $xno a", "650 $afirst$asecond", "650 $athird"});
        QCOMPARE(r.fields("650").size(), 3);
        QCOMPARE(r.fields("65").size(), 0);
        QCOMPARE(r.value("650", "a"), u"first"_qs);
        QCOMPARE(r.value("650", "z"), std::nullopt);
        QCOMPARE(r.fields("650")[1].values("a"), QStringList({"first", "second"}));
    }

    void cleaned_data()
    {
        // cleaned trims the text, drops the << and >> sort marks and C1 control characters such as
        // U+0098 and U+009C, and then removes one trailing run of the marks / : ; = , together
        // with its blanks and line break. In "Titel ; =" the blank before "=" ends that run, so
        // only " =" goes and "Titel ;" remains. Marks inside the text stay.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slash") << u" Der Titel / "_qs << u"Der Titel"_qs;
        QTest::newRow("colon") << u"Titel :"_qs << u"Titel"_qs;
        QTest::newRow("sort marks") << u"<<Die>> Welt"_qs << u"Die Welt"_qs;
        QTest::newRow("C1 control") << u"Wel\u0098t\u009C"_qs << u"Welt"_qs;
        QTest::newRow("run of marks, line break") << u"Titel ;=,\n"_qs << u"Titel"_qs;
        QTest::newRow("only the last run") << u"Titel ; ="_qs << u"Titel ;"_qs;
        QTest::newRow("inner marks stay") << u"A: B / C"_qs << u"A: B / C"_qs;
        QTest::newRow("only marks") << u" / "_qs << QString();
    }
    void cleaned()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(MARCRecord::cleaned(text), expected);
    }

    void cleanedImprint_data()
    {
        // Bracketed placeholders for an unknown place or publisher, and the words Sine Nomine,
        // give nullopt. Other text loses its brackets and any trailing punctuation. "[ ]" cleans
        // to empty and is therefore absent.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: absent
        QTest::newRow("unknown place") << u"[Erscheinungsort nicht ermittelbar]"_qs << QString();
        QTest::newRow("S.l.") << u"[S.l.]"_qs << QString();
        QTest::newRow("s. n.") << u"[s. n.] :"_qs << QString();
        QTest::newRow("sine nomine") << u"Sine Nomine"_qs << QString();
        QTest::newRow("brackets") << u"[München]"_qs << u"München"_qs;
        QTest::newRow("punctuation then brackets") << u"[Paris] :"_qs << u"Paris"_qs;
        // A literal "&" passes through unchanged, because decoding entities is the reader's work
        // and not cleanedImprint's.
        QTest::newRow("entity text") << u"Scheidegger & Spiess"_qs << u"Scheidegger & Spiess"_qs;
        QTest::newRow("empty") << u"[ ]"_qs << QString();
    }
    void cleanedImprint()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(MARCRecord::cleanedImprint(text).value_or(QString()), expected);
    }

    void pageCount_data()
    {
        // pageCount returns the number before the last page unit (S., S glued to the digits, p.,
        // pages or Seiten). So "10 S., 230 S." gives 230, and the leading roman numerals in "XII,
        // 345 S." are ignored. A unit followed by more letters, as in "Sp.", gives nullopt, and so
        // does a count of volumes.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: absent
        QTest::newRow("roman then S.") << u"XII, 345 S."_qs << u"345"_qs;
        QTest::newRow("last wins") << u"10 S., 230 S."_qs << u"230"_qs;
        QTest::newRow("p.") << u"220 p."_qs << u"220"_qs;
        QTest::newRow("volumes") << u"3 Bände"_qs << QString();
        QTest::newRow("pages") << u"12 pages, 180 pages"_qs << u"180"_qs;
        QTest::newRow("glued S") << u"200S"_qs << u"200"_qs;
        QTest::newRow("Seiten") << u"Online-Ressource, 448 Seiten"_qs << u"448"_qs;
        QTest::newRow("S then letters") << u"200 Sp."_qs << QString();
        // Restarting inside a long run of digits would exhaust the engine's time.
        QTest::newRow("long run of digits first")
            << QString(20000, u'7') + u"x, 12 S."_qs << u"12"_qs;
    }
    void pageCount()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(MARCRecord::pageCount(text).value_or(QString()), expected);
    }

    void contains_data()
    {
        // contains compares the wanted ISBN with $a of the 020 field after hyphens and a trailing
        // qualifier are dropped. The ISBN-10 form of the same number matches. A price written
        // after the number makes the match fail, and a number held only in $z is not searched.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("expected");
        QTest::newRow("hyphens and qualifier") << u"020 $a978-3-16-148410-0 (kart.)"_qs << true;
        QTest::newRow("isbn-10") << u"020 $a3-16-148410-X"_qs << true;
        QTest::newRow("price with digits") << u"020 $a9783161484100 : EUR 24.95"_qs << false;
        QTest::newRow("only in $z") << u"020 $z9783161484100"_qs << false;
        QTest::newRow("other isbn") << u"020 $a9780306406157"_qs << false;
    }
    void contains()
    {
        QFETCH(QString, field);
        QFETCH(bool, expected);
        // record({field}) builds a record with only this one 020 field, so contains sees nothing
        // else.
        QCOMPARE(record({field}).contains(u"9783161484100"_qs), expected);
    }

    void bookMetadata_data()
    {
        // The title is $a, then each $n, then each $p, joined with ". ", so Werke, Briefe, Band 2
        // gives "Werke. Band 2. Briefe". An $a that cleans to empty drops out, and the part alone
        // becomes the title. Only the first 245 counts, so "first 245 only" gives no book. $b
        // becomes the cleaned subtitle, and $c enters neither the title nor the subtitle.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("title"); // empty: no book
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("parts $n before $p") << QStringList {"245 $aWerke$pBriefe$nBand 2"}
                                            << u"Werke. Band 2. Briefe"_qs << QString();
        QTest::newRow("empty $a, part kept")
            << QStringList {"245 $a / $nTeil 1"} << u"Teil 1"_qs << QString();
        QTest::newRow("no $a") << QStringList {"245 $bSub"} << QString() << QString();
        QTest::newRow("no 245") << QStringList {"246 $aOther"} << QString() << QString();
        QTest::newRow("first 245 only")
            << QStringList {"245 $bSub", "245 $aLater"} << QString() << QString();
        QTest::newRow("subtitle cleaned")
            << QStringList {"245 $aTitel :$bein Roman /$cvon X"} << u"Titel"_qs << u"ein Roman"_qs;
        QTest::newRow("empty subtitle")
            << QStringList {"245 $aTitel$b : "} << u"Titel"_qs << QString();
    }
    void bookMetadata()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // The ISBN, authors and URL come from the caller. The empty authors and URL here leave
        // only the record's own fields to test.
        const std::optional<BookMetadata> book =
            record(lines).bookMetadata("9783161484100", {}, {});
        QCOMPARE(book.has_value(), !title.isEmpty());
        if (!book)
            return;
        QCOMPARE(book->title, title);
        QCOMPARE(book->subtitle.value_or(QString()), subtitle);
        QCOMPARE(book->isbn, u"9783161484100"_qs);
    }

    void imprintChoice_data()
    {
        // Among the 264 fields, the first one with $b supplies publisher, place and year. If no
        // 264 has $b, the first 264 is used. A 260 counts only when there is no 264 at all. The
        // year comes from the $c text: "[2020]" gives 2020, and in "c1998, 1999." the c-prefixed
        // number is skipped, so the year is 1999. Placeholders leave every value absent.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("place");
        QTest::addColumn<qint64>("year"); // 0: absent
        QTest::newRow("264 with $b wins")
            << QStringList {"264 $c℗ 2017", "264 $aBerlin :$bVerlag,$c[2020]"} << u"Verlag"_qs
            << u"Berlin"_qs << qint64(2020);
        QTest::newRow("first 264 without $b")
            << QStringList {"264 $aWien$c2001", "264 $aGraz", "260 $bOld$c1990"} << QString()
            << u"Wien"_qs << qint64(2001);
        QTest::newRow("260 without any 264")
            << QStringList {"260 $aLondon :$bPenguin,$cc1998, 1999."} << u"Penguin"_qs
            << u"London"_qs << qint64(1999);
        QTest::newRow("placeholders")
            << QStringList {"264 $a[Erscheinungsort nicht ermittelbar]$b[s.n.]"} << QString()
            << QString() << qint64(0);
        QTest::newRow("no imprint") << QStringList {} << QString() << QString() << qint64(0);
    }
    void imprintChoice()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, publisher);
        QFETCH(QString, place);
        QFETCH(qint64, year);
        const std::optional<BookMetadata> book =
            record(QStringList {"245 $aT"} + lines).bookMetadata("9783161484100", {}, {});
        QVERIFY(book);
        QCOMPARE(book->publisher.value_or(QString()), publisher);
        QCOMPARE(book->place.value_or(QString()), place);
        QCOMPARE(book->publicationYear.value_or(0), year);
    }

    void bookMetadataFields()
    {
        // Pages come from the 300 field with $a, through pageCount ("XII, 345 S." gives 345); the
        // 300 holding only $b adds nothing. Tags are the cleaned $a values of 650, skipping the
        // field without $a and stopping at five of the seven topics.
        QStringList lines {"245 $aT", "300 $bill.", "300 $aXII, 345 S. :$bill.", "650 $xnone"};
        for (int i = 1; i <= 7; ++i)
            lines.append(QStringLiteral("650 $aTopic %1 /").arg(i));
        const QList<AuthorName> authors {{u"Maren"_qs, u"Lindqvist"_qs}};
        const std::optional<BookMetadata> book =
            record(lines).bookMetadata("9783161484100", authors, u"https://example.org/1"_qs);
        QVERIFY(book);
        QCOMPARE(book->numberOfPages, u"345"_qs);
        QCOMPARE(book->tags, QStringList({"Topic 1", "Topic 2", "Topic 3", "Topic 4", "Topic 5"}));
        QCOMPARE(book->authors, authors);
        QCOMPARE(book->url, u"https://example.org/1"_qs);
        // Nothing in these lines fills note, so it stays absent.
        QCOMPARE(book->note, std::nullopt);
    }

    void authors()
    {
        // personalAuthors splits the cleaned $a into family and given at the comma and ignores $d.
        // It drops any field whose $a is missing or cleans to empty. corporateAuthors reads the
        // cleaned $a of 110 and 710 from the record itself and skips the empty ones. The period in
        // "Verlag X." survives because cleaned does not strip it.
        const MARCRecord r =
            record({"100 $aLindqvist, Maren,$d1950-", "700 $bno a", "700 $a<<Ö>>berg, Ana /",
                    "700 $a , ", "110 $aVerlag X.", "710 $aInstitut /", "710 $a"});
        QCOMPARE(MARCRecord::personalAuthors(r.fields("100") + r.fields("700")),
                 names({"Lindqvist|Maren", "Öberg|Ana"}));
        QCOMPARE(r.corporateAuthors(), names({"Verlag X.", "Institut"}));
    }

    void realAnswers_data()
    {
        // The saved files are a single-record SRU answer whose records use the default namespace,
        // a ten-record answer, a 49-record answer, and a bare MARCXML collection that reads
        // successfully but gives no records.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("records");
        QTest::newRow("dnb, default namespace")
            << u"dnb/9783621285674_isbn-query_authors-roles.xml"_qs << 1;
        QTest::newRow("dnb, ten records") << u"dnb/multi10_dc.identifier_123_rero.xml"_qs << 10;
        QTest::newRow("bnf, 49 records") << u"bnf/multi49_anywhere_peter_rero.xml"_qs << 49;
        QTest::newRow("marcxml collection") << u"marc/pymarc_batch.xml"_qs << 0;
    }
    void realAnswers()
    {
        QFETCH(QString, file);
        QFETCH(int, records);
        VARNELO_FIXTURE(file, body);
        const std::optional<QList<MARCRecord>> read = MARCRecord::Reader::read(body);
        QVERIFY(read);
        QCOMPARE(read->size(), records);
        // Every record read from a real answer must carry data fields, so no empty record read
        // from envelope elements can pass.
        for (const MARCRecord &record : *read)
            QVERIFY(!record.dataFields.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMARCRecord)
#include "tst_marcrecord.moc"
