#pragma once

#include <QByteArray>
#include <QImage>
#include <QVideoFrame>

#include <optional>

// A read-only view of an image's brightness: the byte of pixel (x, y) is at
// data + y * rowStride + x * pixelStride.
struct LumaView
{
    const uchar *data = nullptr;
    int width = 0;
    int height = 0;
    int rowStride = 0;
    int pixelStride = 1;

    bool isPacked() const { return pixelStride == 1 && rowStride == width; }
    // The pixels one byte each, row after row, without gaps.
    QByteArray packed() const;
};

// A view of an 8-bit greyscale image; the image must outlive the view.
LumaView lumaOf(const QImage &grey);

// Maps a video frame for reading and exposes its brightness: the frame's own
// luma bytes where its pixel format has them (Y8, the planar and semi-planar
// YUV formats, packed YUV with a pixel stride), else a converted copy.
class FrameLuma
{
public:
    explicit FrameLuma(const QVideoFrame &frame);
    ~FrameLuma();
    FrameLuma(const FrameLuma &) = delete;
    FrameLuma &operator=(const FrameLuma &) = delete;

    // Absent when the frame could not be read.
    const std::optional<LumaView> &view() const { return m_view; }

private:
    void viewPlane(int offset, int pixelStride);
    void convertRGB(int bytesPerPixel, int red, int green, int blue);
    void convertThroughImage();

    QVideoFrame m_frame;
    bool m_mapped = false;
    QByteArray m_converted;
    QImage m_image;
    std::optional<LumaView> m_view;
};
