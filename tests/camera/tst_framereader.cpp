#include "FrameFixtures.h"
#include "camera/FrameReader.h"

#include <QPainter>
#include <QtTest>

#include <random>

using F = QVideoFrameFormat::PixelFormat;

namespace {

// The photos the reader may miss at each frame size: the code too small or
// too blurred once the photo is shrunk into the frame.
const QMap<QString, QStringList> &hardPhotos()
{
    static const QMap<QString, QStringList> photos {
        {"1280x720", {"zxing-cpp/ean13-1/34.png"}},
        {"1920x1080",
         {"zxing-cpp/ean13-2/01.png", "zxing-cpp/ean13-2/11.png", "zxing-cpp/ean13-2/24.png",
          "zxing-cpp/ean13-2/28.png"}},
        {"1280x720, each photo twice", {"zxing-cpp/ean13-1/34.png", "zxing-cpp/ean13-2/11.png"}},
    };
    return photos;
}

} // namespace

Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

class FrameReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void pixelFormats_data();
    void pixelFormats();
    void largeFrames_data();
    void largeFrames();
    void noiseGivesNothing_data();
    void noiseGivesNothing();
    void bookAndQRCode();
    void everyCodeInTheFrame_data();
    void everyCodeInTheFrame();
    void bookBesidePriceCode();
    void otherCodeWhileInSight();
    void secondOpinion();
    void realPhotos_data();
    void realPhotos();
    void cleanupTestCase();

private:
    // Per photo, per frame size: the ISBN read or not; printed as a table.
    QMap<QString, QMap<QString, bool>> m_readRate;
    QStringList m_sizes;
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

void FrameReaderTest::noiseGivesNothing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("640x480") << QSize(640, 480);
    // Sides the barcode locator divides by zero on, as they are or shrunk.
    QTest::newRow("48x48") << QSize(48, 48);
    QTest::newRow("64x45") << QSize(64, 45);
    QTest::newRow("1280x96") << QSize(1280, 96);
    QTest::newRow("90x700") << QSize(90, 700);
}

void FrameReaderTest::noiseGivesNothing()
{
    QFETCH(QSize, size);
    QImage noise(size, QImage::Format_Grayscale8);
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

void FrameReaderTest::everyCodeInTheFrame_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("isbns");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<int>("turn");
    QTest::newRow("two books") << QStringList {"9780306406157", "9791032305690"}
                               << QStringList {"9780306406157", "9791032305690"} << QStringList()
                               << 0;
    QTest::newRow("two books, the other way round")
        << QStringList {"9791032305690", "9780306406157"}
        << QStringList {"9791032305690", "9780306406157"} << QStringList() << 0;
    // A shop's sticker beside the book: the book must come in this frame.
    QTest::newRow("sticker, then book")
        << QStringList {"4006381333931", "9780306406157"} << QStringList {"9780306406157"}
        << QStringList {"4006381333931"} << 0;
    QTest::newRow("book, then sticker")
        << QStringList {"9780306406157", "4006381333931"} << QStringList {"9780306406157"}
        << QStringList {"4006381333931"} << 0;
    QTest::newRow("three books") << QStringList {"9780306406157", "9791032305690", "9780140013993"}
                                 << QStringList {"9780306406157", "9791032305690", "9780140013993"}
                                 << QStringList() << 0;
    // The second is turned too far for the first pass: only its upright crop
    // reads it.
    QTest::newRow("two books, the second turned")
        << QStringList {"9780306406157", "9791032305690"}
        << QStringList {"9780306406157", "9791032305690"} << QStringList() << 35;
}

// Codes drawn side by side, read left to right from the first frame on.
void FrameReaderTest::everyCodeInTheFrame()
{
    QFETCH(QStringList, codes);
    QFETCH(QStringList, isbns);
    QFETCH(QStringList, others);
    QFETCH(int, turn);
    QList<QImage> pictures;
    for (const QString &code : codes)
        pictures.append(FrameFixtures::ean13(code, 380, 200));
    if (turn != 0) {
        QImage turned(pictures.last().size() * 1.5, QImage::Format_Grayscale8);
        turned.fill(255);
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(turned.rect().center());
        painter.rotate(turn);
        painter.drawImage(-pictures.last().rect().center(), pictures.last());
        painter.end();
        pictures.last() = turned;
    }
    const QImage picture = FrameFixtures::letterboxed(pictures, QSize(1280, 720));
    FrameReader reader;
    const auto scan = reader.read(FrameFixtures::videoFrame(picture, F::Format_NV12));
    QCOMPARE(scan.isbns, isbns);
    QCOMPARE(scan.others.join(u'|'), others.join(u'|'));
}

// A Japanese book's second barcode is a valid EAN-13 price code; only the
// ISBN above it is a book number.
void FrameReaderTest::bookBesidePriceCode()
{
    const QImage photo(FrameFixtures::barcodesFolder() + "/zxing-cpp/ean13-2/23.png");
    if (photo.isNull())
        QSKIP("the barcode photos are missing from the fixtures folder");
    const QVideoFrame frame = FrameFixtures::videoFrame(
        FrameFixtures::letterboxed({photo}, QSize(1280, 720)), F::Format_Y8);
    FrameReader reader;
    QStringList found = reader.read(frame).isbns;
    found += reader.read(frame).isbns;
    found.removeDuplicates();
    QCOMPARE(found, QStringList {"9784872348880"});
}

// Codes that are not a book's may be looked for on every other frame while
// none is in sight, but once one is seen, on every frame.
void FrameReaderTest::otherCodeWhileInSight()
{
    const QVideoFrame empty =
        FrameFixtures::videoFrame(FrameFixtures::letterboxed({}, QSize(640, 480)), F::Format_Y8);
    const QVideoFrame code = FrameFixtures::videoFrame(
        FrameFixtures::letterboxed({FrameFixtures::qrCode("hello")}, QSize(640, 480)),
        F::Format_Y8);
    FrameReader reader;
    QVERIFY(reader.read(empty).isEmpty());
    reader.read(code);
    for (int frame = 0; frame < 3; ++frame)
        QCOMPARE(reader.read(code).others, QStringList {"hello"});
}

void FrameReaderTest::secondOpinion()
{
    const QString a = "9780306406157";
    const QString b = "9780306406164";
    SecondOpinion opinion;
    QCOMPARE(opinion.confirm({}, {a}), QStringList());
    QCOMPARE(opinion.confirm({}, {a}), QStringList {a});
    QCOMPARE(opinion.confirm({}, {a, b}), QStringList {a});
    // A read by the first decoder backs the second decoder's next read.
    QCOMPARE(opinion.confirm({b}, {}), QStringList());
    QCOMPARE(opinion.confirm({}, {b}), QStringList {b});
    // A frame in between without the code starts over.
    QCOMPARE(opinion.confirm({}, {}), QStringList());
    QCOMPARE(opinion.confirm({}, {b}), QStringList());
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
// reported must be the one the photo shows, and photos without a book number
// must give none. Each size must read the photos listed as readable there.
void FrameReaderTest::realPhotos()
{
    QFETCH(QSize, size);
    QFETCH(int, copies);
    const auto photos = FrameFixtures::barcodePhotos();
    if (photos.isEmpty())
        QSKIP("the barcode photos are missing from the fixtures folder");
    const QString column = QTest::currentDataTag();
    m_sizes.append(column);
    FrameReader reader;
    QStringList missed;
    for (const auto &photo : photos) {
        const QImage picture(FrameFixtures::barcodesFolder() + "/" + photo.file);
        QVERIFY2(!picture.isNull(), qPrintable(photo.file));
        const QImage frame = FrameFixtures::letterboxed(QList<QImage>(copies, picture), size);
        const QVideoFrame video = FrameFixtures::videoFrame(frame, F::Format_Y8);
        QStringList found = reader.read(video).isbns;
        found += reader.read(video).isbns;
        found.removeDuplicates();
        if (photo.isbn.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(photo.file + ": " + found.join(u',')));
            continue;
        }
        QVERIFY2(found.isEmpty() || found == QStringList {photo.isbn},
                 qPrintable(photo.file + ": " + found.join(u',')));
        m_readRate[photo.file][column] = !found.isEmpty();
        if (found.isEmpty() && !hardPhotos().value(column).contains(photo.file))
            missed.append(photo.file);
    }
    QVERIFY2(missed.isEmpty(), qPrintable("not read: " + missed.join(u' ')));
}

void FrameReaderTest::cleanupTestCase()
{
    if (m_readRate.isEmpty())
        return;
    QString table = QStringLiteral("%1").arg("ISBN photo", -30);
    for (const QString &size : std::as_const(m_sizes))
        table += QStringLiteral("%1").arg(size, 28);
    QMap<QString, int> read;
    for (auto photo = m_readRate.cbegin(); photo != m_readRate.cend(); ++photo) {
        table += QStringLiteral("\n%1").arg(photo.key(), -30);
        for (const QString &size : std::as_const(m_sizes)) {
            const bool ok = photo->value(size);
            read[size] += ok ? 1 : 0;
            table += QStringLiteral("%1").arg(ok ? "read" : "-", 28);
        }
    }
    table += QStringLiteral("\n%1").arg("read rate", -30);
    for (const QString &size : std::as_const(m_sizes))
        table += QStringLiteral("%1").arg(
            QStringLiteral("%1 of %2").arg(read[size]).arg(m_readRate.size()), 28);
    qInfo().noquote() << "ISBN read rate over the shared photos, two frames each:\n" + table;
}

QTEST_MAIN(FrameReaderTest)
#include "tst_framereader.moc"
