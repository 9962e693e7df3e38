/*
 * Builds the pictures and frames the camera tests feed to the reader. It renders EAN-13 and QR
 * codes with ZXing's writer into 8-bit greyscale images, places pictures side by side on a
 * mid-grey frame, and turns a greyscale image into a QVideoFrame in one of several pixel formats.
 * A typical path is ean13 or qrCode, then letterboxed, then videoFrame, and the result goes to a
 * camera sink. It also reads a tab-separated manifest of barcode photos into Photo records.
 */
#include "FrameFixtures.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QFile>
#include <QPainter>

namespace FrameFixtures {

namespace {

// Writes one byte per pixel row by row through scanLine, so any row padding in the QImage is
// skipped; set matrix bits become black (0) and clear bits white (255).
QImage fromMatrix(const ZXing::BitMatrix &matrix)
{
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x)
            row[x] = matrix.get(x, y) ? 0 : 255;
    }
    return image;
}

} // namespace

QImage ean13(const QString &digits, int width, int height)
{
    // The margin keeps a blank zone around the bars, and width and height are passed to the writer
    // as the requested size.
    return fromMatrix(ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13)
                          .setMargin(12)
                          .encode(digits.toStdString(), width, height));
}

QImage qrCode(const QString &text, int size)
{
    return fromMatrix(ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                          .setMargin(4)
                          .encode(text.toStdString(), size, size));
}

QImage letterboxed(const QList<QImage> &pictures, QSize frame)
{
    QImage out(frame, QImage::Format_Grayscale8);
    out.fill(128);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The frame width is split evenly, and the max with 1 keeps an empty list from dividing by
    // zero; for example, 960 pixels and two pictures give each picture a share of 480.
    const int share = frame.width() / int(std::max<qsizetype>(1, pictures.size()));
    for (int i = 0; i < pictures.size(); ++i) {
        QSize size = pictures[i].size();
        // Only a picture larger than its slot is scaled down. A 400x160 code in a 480x480 slot
        // keeps its size and is centred at x = 0 + (480 - 400) / 2 = 40, y = (480 - 160) / 2 =
        // 160.
        if (size.width() > share || size.height() > frame.height())
            size.scale(QSize(share, frame.height()), Qt::KeepAspectRatio);
        const QPoint at(i * share + (share - size.width()) / 2,
                        (frame.height() - size.height()) / 2);
        painter.drawImage(QRect(at, size), pictures[i]);
    }
    // Ends painting before the image is returned, so the painter no longer draws into it when it
    // is copied out.
    painter.end();
    return out;
}

QVideoFrame videoFrame(const QImage &source, QVideoFrameFormat::PixelFormat format)
{
    // Converting to Grayscale8 first lets every branch below read exactly one byte per pixel.
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    QVideoFrame frame(QVideoFrameFormat(grey.size(), format));
    // When the frame cannot be mapped for writing, an invalid frame is returned.
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int w = grey.width();
    const int h = grey.height();
    using F = QVideoFrameFormat::PixelFormat;
    for (int y = 0; y < h; ++y) {
        const uchar *in = grey.constScanLine(y);
        // Rows are found through plane 0's bytesPerLine, because mapped rows may be wider than the
        // pixel data.
        uchar *out = frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0);
        for (int x = 0; x < w; ++x) {
            switch (format) {
            // In YUYV the even bytes carry luma and the odd bytes carry chroma, and 128 is neutral
            // chroma, so the frame stays grey.
            case F::Format_YUYV:
                out[2 * x] = in[x];
                out[2 * x + 1] = 128;
                break;
            case F::Format_BGRA8888:
                out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = in[x];
                out[4 * x + 3] = 255;
                break;
            default: // Y8 and the luma plane of NV12
                out[x] = in[x];
                break;
            }
        }
    }
    // NV12's second plane holds the interleaved chroma for the whole frame, so filling it with 128
    // leaves the picture colourless.
    if (format == F::Format_NV12)
        memset(frame.bits(1), 128, size_t(frame.mappedBytes(1)));
    frame.unmap();
    return frame;
}

QString barcodesFolder()
{
    // The folder comes from a string-literal macro defined at build time and joined to the suffix
    // at compile time.
    return QStringLiteral(VARNELO_FIXTURES_DIR "/barcodes");
}

QList<Photo> barcodePhotos()
{
    QFile manifest(barcodesFolder() + "/MANIFEST.tsv");
    QList<Photo> photos;
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        return photos;
    // The first line is a header and is skipped.
    manifest.readLine(); // header
    while (!manifest.atEnd()) {
        const QStringList fields = QString::fromUtf8(manifest.readLine()).split(u'\t');
        // Rows with fewer than nine tab-separated columns are skipped.
        if (fields.size() < 9)
            continue;
        // A photo may show a book number beside the main code it is listed
        // with (a price code on a Japanese book).
        const QString isbn = fields[2] == u"yes" ? fields[1] : fields[7];
        photos.append({fields[0], isbn, fields[8]});
    }
    return photos;
}

} // namespace FrameFixtures
