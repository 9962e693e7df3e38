#include "FrameFixtures.h"
#include "camera/FrameReader.h"

#include <QtTest>

#include <random>

using F = QVideoFrameFormat::PixelFormat;

Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

class FrameReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void pixelFormats_data();
    void pixelFormats();
    void largeFrames_data();
    void largeFrames();
    void noiseGivesNothing();
    void bookAndQRCode();
    void secondOpinion();
    void realPhotos_data();
    void realPhotos();
};

void FrameReaderTest::pixelFormats_data()
{
    QTest::addColumn<F>("format");
    QTest::addColumn<QSize>("size");
    const QList<std::pair<const char *, F>> formats {{"Y8", F::Format_Y8},
                                                     {"NV12", F::Format_NV12},
                                                     {"YUYV", F::Format_YUYV},
                                                     {"BGRA", F::Format_BGRA8888}};
    for (const auto &[name, format] : formats) {
        QTest::newRow(name) << format << QSize(640, 480);
        // Rows padded to a multiple of 16 bytes, an odd last row.
        QTest::addRow("%s, odd size", name) << format << QSize(641, 481);
    }
}

void FrameReaderTest::pixelFormats()
{
    QFETCH(F, format);
    QFETCH(QSize, size);
    // A row read with the wrong stride shears the picture: the book code
    // survives that, the QR code does not.
    const QImage picture = FrameFixtures::letterboxed(
        {FrameFixtures::ean13("9780306406157"), FrameFixtures::qrCode("hello")}, size);
    FrameReader reader;
    const auto scan = reader.read(FrameFixtures::videoFrame(picture, format));
    QCOMPARE(scan.isbns, QStringList {"9780306406157"});
    QCOMPARE(scan.others, QStringList {"hello"});
}

void FrameReaderTest::largeFrames_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("copies");
    QTest::newRow("1280x720") << QSize(1280, 720) << 1;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 1;
    QTest::newRow("1280x720, the same code twice") << QSize(1280, 720) << 2;
}

void FrameReaderTest::largeFrames()
{
    QFETCH(QSize, size);
    QFETCH(int, copies);
    const QImage code = FrameFixtures::ean13("9791032305690", 560, 300);
    const QImage picture = FrameFixtures::letterboxed(QList<QImage>(copies, code), size);
    FrameReader reader;
    const auto scan = reader.read(FrameFixtures::videoFrame(picture, F::Format_NV12));
    QCOMPARE(scan.isbns, QStringList {"9791032305690"});
}

void FrameReaderTest::noiseGivesNothing()
{
    QImage noise(640, 480, QImage::Format_Grayscale8);
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y) {
        uchar *row = noise.scanLine(y);
        for (int x = 0; x < noise.width(); ++x)
            row[x] = uchar(random());
    }
    FrameReader reader;
    for (int frame = 0; frame < 2; ++frame)
        QVERIFY(reader.read(FrameFixtures::videoFrame(noise, F::Format_Y8)).isEmpty());
}

void FrameReaderTest::bookAndQRCode()
{
    const QImage picture = FrameFixtures::letterboxed(
        {FrameFixtures::ean13("9780306406157"), FrameFixtures::qrCode("https://example.org/a b")},
        QSize(1280, 720));
    FrameReader reader;
    const auto scan = reader.read(FrameFixtures::videoFrame(picture, F::Format_Y8));
    QCOMPARE(scan.isbns, QStringList {"9780306406157"});
    QCOMPARE(scan.others, QStringList {"https://example.org/a b"});
}

void FrameReaderTest::secondOpinion()
{
    SecondOpinion opinion;
    QCOMPARE(opinion.confirm(QString("9780306406157")), std::nullopt);
    QCOMPARE(opinion.confirm(QString("9780306406157")), QString("9780306406157"));
    QCOMPARE(opinion.confirm(QString("9780306406157")), QString("9780306406157"));
    // A different read, or a frame in between without one, starts over.
    QCOMPARE(opinion.confirm(QString("9780306406164")), std::nullopt);
    QCOMPARE(opinion.confirm(std::nullopt), std::nullopt);
    QCOMPARE(opinion.confirm(QString("9780306406164")), std::nullopt);
}

void FrameReaderTest::realPhotos_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("copies");
    QTest::newRow("640x480") << QSize(640, 480) << 1;
    QTest::newRow("1280x720") << QSize(1280, 720) << 1;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 1;
    QTest::newRow("1280x720, each photo twice") << QSize(1280, 720) << 2;
}

// Every photo is shown for two frames, as a camera held still would; any ISBN
// reported must be the one in the photo, and photos without a book barcode
// must give none.
void FrameReaderTest::realPhotos()
{
    QFETCH(QSize, size);
    QFETCH(int, copies);
    const auto photos = FrameFixtures::barcodePhotos();
    if (photos.isEmpty())
        QSKIP("the barcode photos are missing from the fixtures folder");
    FrameReader reader;
    int books = 0;
    int read = 0;
    for (const auto &photo : photos) {
        const QImage picture(FrameFixtures::barcodesFolder() + "/" + photo.file);
        QVERIFY2(!picture.isNull(), qPrintable(photo.file));
        const QImage frame = FrameFixtures::letterboxed(QList<QImage>(copies, picture), size);
        const QVideoFrame video = FrameFixtures::videoFrame(frame, F::Format_Y8);
        QStringList found = reader.read(video).isbns;
        found += reader.read(video).isbns;
        found.removeDuplicates();
        if (photo.isISBN) {
            ++books;
            QVERIFY2(found.isEmpty() || found == QStringList {photo.expected},
                     qPrintable(photo.file + ": " + found.join(u',')));
            read += found.isEmpty() ? 0 : 1;
        } else {
            QVERIFY2(found.isEmpty(), qPrintable(photo.file + ": " + found.join(u',')));
        }
    }
    qInfo("ISBN read rate at %dx%d: %d of %d", size.width(), size.height(), read, books);
    // About nine in ten are read here; far fewer means a decoder broke.
    QVERIFY(read * 4 >= books * 3);
}

QTEST_MAIN(FrameReaderTest)
#include "tst_framereader.moc"
