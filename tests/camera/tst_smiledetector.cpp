/*
 * Tests SmileDetector with a finder that blocks on a semaphore until the test releases it. This
 * shows when a look starts, when one is skipped and when the callback answers. The finder must run
 * off the calling thread, or the first blocked look would stop the test. The file also loads
 * CascadeSmileFinder from folders and checks it against face photos labelled in a manifest.
 */
#include "FrameFixtures.h"
#include "camera/SmileDetector.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace std::chrono_literals;

namespace {

// Answers only when the test lets it, so a look can be held in progress.
class GatedFinder final : public SmileFinder
{
public:
    // Each findSmile waits for one release, so a look stays in progress until the test allows it
    // to finish.
    QSemaphore gate;
    std::atomic<int> looks = 0;

    bool findSmile(const LumaView &) override
    {
        // The look is counted before the finder blocks, so the test can see a look that is still
        // running.
        ++looks;
        gate.acquire();
        return true;
    }
};

// A 32×24 uniform grey Y8 frame with no face; it only drives the scheduling.
QVideoFrame smallFrame()
{
    QImage grey(32, 24, QImage::Format_Grayscale8);
    grey.fill(90);
    return FrameFixtures::videoFrame(grey, QVideoFrameFormat::Format_Y8);
}

} // namespace

class SmileDetectorTest : public QObject
{
    Q_OBJECT

private slots:
    void pacing();
    void frameWithoutPicture();
    void noFinderFindsNothing();
    void missingCascades();
    void realFaces_data();
    void realFaces();
};

void SmileDetectorTest::pacing()
{
    auto finder = std::make_unique<GatedFinder>();
    GatedFinder &gated = *finder;
    SmileDetector detector(std::move(finder));
    std::atomic<int> answers = 0;
    const auto count = [&](bool) { ++answers; };

    // The first look enters the finder and blocks there until the gate is released.
    detector.look(smallFrame(), 0ms, count);
    detector.look(smallFrame(), 200ms, count); // too soon
    gated.gate.release();
    // There is only one answer, so the look at 200 ms was skipped without calling back.
    QTRY_COMPARE(answers.load(), 1);

    detector.look(smallFrame(), 350ms, count); // 0.35 s after the first start
    // The test waits until the second look is inside the finder before offering the next frame.
    QTRY_COMPARE(gated.looks.load(), 2);
    detector.look(smallFrame(), 1000ms, count); // the previous look still runs
    gated.gate.release();
    QTRY_COMPARE(answers.load(), 2);
    // This look comes 750 ms after the second start and the finder is free, so it runs.
    detector.look(smallFrame(), 1100ms, count);
    gated.gate.release();
    QTRY_COMPARE(answers.load(), 3);
    // Three looks reach the finder; the two skipped frames never do.
    QCOMPARE(gated.looks.load(), 3);
}

void SmileDetectorTest::frameWithoutPicture()
{
    auto finder = std::make_unique<GatedFinder>();
    GatedFinder &gated = *finder;
    // Ten releases in advance mean the finder never blocks in this test.
    gated.gate.release(10);
    SmileDetector detector(std::move(finder));
    std::atomic<int> answers = 0;
    detector.look(QVideoFrame(), 0ms, [&](bool) { ++answers; });
    detector.look(smallFrame(), 350ms, [&](bool) { ++answers; });
    // The empty frame reaches neither the finder nor the callback; only the grey frame answers.
    QTRY_COMPARE(answers.load(), 1);
    QCOMPARE(gated.looks.load(), 1);
}

void SmileDetectorTest::noFinderFindsNothing()
{
    // With no finder, a look still answers once, with false.
    SmileDetector detector(nullptr);
    std::atomic<int> answers = 0;
    std::atomic<bool> smiled = true;
    detector.look(smallFrame(), 0ms, [&](bool smiling) {
        smiled = smiling;
        ++answers;
    });
    QTRY_COMPARE(answers.load(), 1);
    QVERIFY(!smiled);
}

void SmileDetectorTest::missingCascades()
{
    QTemporaryDir folder;
    // An existing but empty folder fails to load, and so does a path that does not exist.
    QVERIFY(!CascadeSmileFinder::load(folder.path()));
    QVERIFY(!CascadeSmileFinder::load(folder.filePath("absent")));
    // Files that are there but are no cascades.
    for (const char *name : {"haarcascade_frontalface_default.xml", "haarcascade_smile.xml"}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Well-formed XML with an empty storage element, so loading must reject content that is
        // not a cascade, not just a missing file.
        file.write("<?xml version=\"1.0\"?><opencv_storage></opencv_storage>");
    }
    QVERIFY(!CascadeSmileFinder::load(folder.path()));
}

void SmileDetectorTest::realFaces_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("smiling");
    QFile manifest(VARNELO_FIXTURES_DIR "/faces/MANIFEST.tsv");
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // A test function without rows aborts QtTest: leave one that skips.
        QTest::newRow("no photos") << QString() << false;
        return;
    }
    // Skips the manifest's header line.
    manifest.readLine();
    while (!manifest.atEnd()) {
        // Columns are tab-separated: a file name, then a label; "yes" means smiling, and any other
        // label except "ambiguous" means not smiling.
        const QStringList fields = QString::fromUtf8(manifest.readLine()).split(u'\t');
        // Faint smiles may go either way.
        if (fields.size() > 1 && fields[1] != u"ambiguous")
            QTest::newRow(qPrintable(fields[0])) << fields[0] << (fields[1] == u"yes");
    }
}

void SmileDetectorTest::realFaces()
{
    QFETCH(QString, file);
    QFETCH(bool, smiling);
    // An empty file name marks the placeholder row added when the manifest cannot be opened.
    if (file.isEmpty())
        QSKIP("the shared face photos (" VARNELO_FIXTURES_DIR "/faces) are missing");
    const QString folder = CascadeSmileFinder::installedFolder();
    if (folder.isEmpty())
        QSKIP("the OpenCV cascades (opencv-data) are not installed");
    const auto finder = CascadeSmileFinder::load(folder);
    QVERIFY(finder);
    // The photo is converted to 8-bit grey before lumaOf builds the view that findSmile reads.
    const QImage photo = QImage(QStringLiteral(VARNELO_FIXTURES_DIR "/faces/") + file)
                             .convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!photo.isNull());
    QCOMPARE(finder->findSmile(lumaOf(photo)), smiling);
}

QTEST_MAIN(SmileDetectorTest)
#include "tst_smiledetector.moc"
