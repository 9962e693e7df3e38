#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVideoFrame>

// Frames for the reader's tests and benchmarks: generated barcodes, real
// photos letterboxed in mid-grey, and video frames in several pixel formats.
namespace FrameFixtures {

// An 8-bit greyscale picture of a code drawn by ZXing's writer.
QImage ean13(const QString &digits, int width = 400, int height = 160);
QImage qrCode(const QString &text, int size = 240);

// A mid-grey frame of the given size with the pictures placed side by side,
// each shrunk (never enlarged) to fit its share of the width.
QImage letterboxed(const QList<QImage> &pictures, QSize frame);

// The greyscale image as a video frame of that pixel format (neutral colour).
QVideoFrame videoFrame(const QImage &grey, QVideoFrameFormat::PixelFormat format);

struct Photo
{
    QString file;
    // The book number the photo shows in full, empty when it shows none.
    QString isbn;
    QString kind;
};

// The barcode photos listed in the fixtures' MANIFEST.tsv (empty when absent).
QString barcodesFolder();
QList<Photo> barcodePhotos();

} // namespace FrameFixtures
