/*
 * Drives ScanHandler against a WindowWorld whose session, announcer and manually advanced clock
 * let each test step time and read back books, flashes and announcements. Each test sets
 * lookup.holdAnswers before building the handler from those three parts. The cases cover the
 * shared flash throttle, the one-second flash lifetime, duplicate and invalid scans, typed entry
 * that never flashes, and the static canAdd check.
 */
#include "WindowWorld.h"
#include "ui/ScanHandler.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString first = QStringLiteral("9780262033848");
const QString second = QStringLiteral("9780131103627");
const QString third = QStringLiteral("9780596007126");

// Keeps only the wording of each announcement so tests can compare texts without the second field.
QStringList texts(const RecordingAnnouncer &announcer)
{
    QStringList texts;
    for (const auto &announcement : announcer.posted)
        texts << announcement.text;
    return texts;
}

} // namespace

class TestScanHandler : public QObject
{
    Q_OBJECT

private slots:
    // A second flash within 1.5 s of the last adds the book silently; the
    // throttle is shared by both kinds and runs on the monotonic clock.
    void throttle()
    {
        WindowWorld world;
        world.lookup.holdAnswers = true;
        ScanHandler handler(world.session, world.announcer, world.clock);
        QSignalSpy changes(&handler, &ScanHandler::feedbackChanged);

        handler.handleISBN(first);
        QVERIFY(handler.feedback());
        QCOMPARE(handler.feedback()->kind, ScanFeedback::Kind::recognized);
        // The first scan both flashes and posts exactly one announcement.
        QCOMPARE(world.announcer.posted,
                 (QList<RecordingAnnouncer::Announcement> {{"Book scanned", 50}}));

        // At exactly 1500 ms the scan is still throttled: the book is added but nothing new is
        // announced.
        world.clock->advance(1500ms); // not strictly more than 1.5 s
        handler.handleISBN(second);
        QCOMPARE(world.session.books().size(), 2);
        QCOMPARE(texts(world.announcer), QStringList {"Book scanned"});

        // Now 1501 ms after the first flash, so the throttle has lapsed and the rejected kind
        // flashes and is announced.
        world.clock->advance(1ms);
        handler.handleOtherBarcode(QStringLiteral("https://example.org"));
        QCOMPARE(handler.feedback()->kind, ScanFeedback::Kind::rejected);
        QCOMPARE(texts(world.announcer), (QStringList {"Book scanned", "Not a book barcode"}));

        // A rejected flash holds back a recognized one.
        world.clock->advance(1s);
        handler.handleISBN(third);
        QCOMPARE(world.session.books().size(), 3);
        QCOMPARE(texts(world.announcer).size(), 2);
    }

    // Each flash clears itself 1 s after it showed.
    void lifetime()
    {
        WindowWorld world;
        world.lookup.holdAnswers = true;
        ScanHandler handler(world.session, world.announcer, world.clock);
        // showFeedback is called directly, with no scan involved.
        handler.showFeedback(ScanFeedback::Kind::recognized);
        const ScanFeedback shown = *handler.feedback();
        world.clock->advance(999ms);
        QCOMPARE(handler.feedback(), shown);
        // At 999 ms the flash is unchanged; at exactly 1000 ms it is gone, so the boundary clears
        // the flash.
        world.clock->advance(1ms);
        QVERIFY(!handler.feedback());

        world.clock->advance(1s);
        handler.showFeedback(ScanFeedback::Kind::recognized);
        // A new flash of the same kind gets a fresh id.
        QVERIFY(handler.feedback()->id != shown.id);
    }

    void scannedDuplicateAndInvalid()
    {
        WindowWorld world;
        world.lookup.holdAnswers = true;
        ScanHandler handler(world.session, world.announcer, world.clock);
        handler.handleISBN(first);
        // Two seconds puts the repeat past the throttle, yet a duplicate is neither added nor
        // announced; the existing book is flashed in the session instead.
        world.clock->advance(2s);
        handler.handleISBN(first);
        QCOMPARE(world.session.books().size(), 1);
        QCOMPARE(world.session.flashing(), world.session.books().first().id);
        QCOMPARE(texts(world.announcer), QStringList {"Book scanned"});

        // A five-digit code is not a valid ISBN, and totalScanned stays 1 after the duplicate and
        // this code.
        handler.handleISBN(QStringLiteral("12345"));
        QCOMPARE(world.session.books().size(), 1);
        QCOMPARE(handler.totalScanned(), 1);
    }

    // Typed ISBNs never flash; a typed duplicate is highlighted.
    void typed()
    {
        WindowWorld world;
        world.lookup.holdAnswers = true;
        ScanHandler handler(world.session, world.announcer, world.clock);
        QSignalSpy changes(&handler, &ScanHandler::feedbackChanged);
        // Surrounding spaces and hyphens are accepted; the text that is not a number adds nothing.
        handler.addManualISBN(QStringLiteral(" 978-0-262-03384-8 "));
        handler.addManualISBN(QStringLiteral("not a number"));
        QCOMPARE(world.session.books().size(), 1);
        QCOMPARE(changes.count(), 0);
        // This is the ISBN-10 form of the first book, so it counts as a duplicate and highlights
        // that entry without a flash or announcement.
        handler.addManualISBN(QStringLiteral("0262033844"));
        QCOMPARE(world.session.flashing(), world.session.books().first().id);
        QCOMPARE(changes.count(), 0);
        QVERIFY(world.announcer.posted.isEmpty());
    }

    void canAdd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("ISBN-13 with hyphens") << "978-0-262-03384-8" << true;
        // X is accepted as the final check character of an ISBN-10.
        QTest::newRow("ISBN-10 with X") << "080442957X" << true;
        // Eleven digits matches neither ISBN length.
        QTest::newRow("too short") << "97802620338" << false;
        QTest::newRow("words") << "hello" << false;
    }
    void canAdd()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QCOMPARE(ScanHandler::canAdd(text), enabled);
    }
};

QTEST_MAIN(TestScanHandler)
#include "tst_scanhandler.moc"
