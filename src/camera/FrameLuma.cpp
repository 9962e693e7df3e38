/*
 * Turns a video frame into a LumaView of its brightness bytes. The constructor maps the frame
 * read-only and then chooses a path by pixel format. viewPlane points straight into the mapped
 * plane. convertRGB writes weighted sums into m_converted. convertThroughImage unmaps the frame
 * and lets Qt convert it to Grayscale8 in m_image. The view borrows the mapped memory or one of
 * these members, so it is valid only while its FrameLuma lives.
 */
#include "FrameLuma.h"

QByteArray LumaView::packed() const
{
    // Already gap-free, so the bytes are copied in one go, for example 640 by 480 with rowStride
    // 640 and pixelStride 1.
    if (isPacked())
        return QByteArray(reinterpret_cast<const char *>(data), qsizetype(width) * height);
    // Otherwise the bytes are gathered one at a time, dropping row padding and interleaved bytes;
    // with pixelStride 2 every other byte is taken.
    QByteArray out(qsizetype(width) * height, Qt::Uninitialized);
    char *target = out.data();
    for (int y = 0; y < height; ++y) {
        const uchar *row = data + qsizetype(y) * rowStride;
        for (int x = 0; x < width; ++x)
            *target++ = char(row[qsizetype(x) * pixelStride]);
    }
    return out;
}

LumaView lumaOf(const QImage &grey)
{
    // QImage rows are 32-bit aligned, so a 641-pixel-wide image has a rowStride of 644.
    return {grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), 1};
}

FrameLuma::FrameLuma(const QVideoFrame &frame)
    : m_frame(frame)
{
    // An invalid or empty frame leaves m_view empty and m_mapped false, so the destructor does not
    // unmap it.
    if (!m_frame.isValid() || m_frame.width() <= 0 || m_frame.height() <= 0)
        return;
    m_mapped = m_frame.map(QVideoFrame::ReadOnly);
    if (!m_mapped)
        return;
    using F = QVideoFrameFormat::PixelFormat;
    switch (m_frame.pixelFormat()) {
    case F::Format_Y8:
    case F::Format_NV12:
    case F::Format_NV21:
    case F::Format_YUV420P:
    case F::Format_YUV422P:
    case F::Format_YV12:
    case F::Format_IMC1:
    case F::Format_IMC2:
    case F::Format_IMC3:
    case F::Format_IMC4:
        // In these formats plane 0 begins with 8-bit Y samples, one per byte.
        viewPlane(0, 1);
        break;
    case F::Format_Y16:
    case F::Format_P010:
    case F::Format_P016:
    case F::Format_YUV420P10:
        // Little-endian 16-bit samples: the high byte is the second.
        viewPlane(1, 2);
        break;
    case F::Format_YUYV:
        // YUYV holds Y in bytes 0, 2, 4 and so on; UYVY holds it in bytes 1, 3, 5.
        viewPlane(0, 2);
        break;
    case F::Format_UYVY:
        viewPlane(1, 2);
        break;
    case F::Format_AYUV:
    case F::Format_AYUV_Premultiplied:
        // In AYUV the alpha byte comes first and Y second, in every 4-byte pixel.
        viewPlane(1, 4);
        break;
    case F::Format_BGRA8888:
    case F::Format_BGRA8888_Premultiplied:
    case F::Format_BGRX8888:
        // The arguments give the byte index of red, green and blue within a 4-byte pixel; BGRA has
        // blue at 0 and red at 2.
        convertRGB(4, 2, 1, 0);
        break;
    case F::Format_RGBA8888:
    case F::Format_RGBX8888:
        convertRGB(4, 0, 1, 2);
        break;
    case F::Format_ARGB8888:
    case F::Format_ARGB8888_Premultiplied:
    case F::Format_XRGB8888:
        convertRGB(4, 1, 2, 3);
        break;
    case F::Format_ABGR8888:
    case F::Format_XBGR8888:
        convertRGB(4, 3, 2, 1);
        break;
    default:
        convertThroughImage();
        break;
    }
}

FrameLuma::~FrameLuma()
{
    // convertThroughImage has already unmapped the frame and cleared m_mapped, so the frame is
    // never unmapped twice.
    if (m_mapped)
        m_frame.unmap();
}

void FrameLuma::viewPlane(int offset, int pixelStride)
{
    const uchar *bits = m_frame.bits(0);
    const int rowStride = m_frame.bytesPerLine(0);
    const int width = m_frame.width();
    const int height = m_frame.height();
    // A plane smaller than the frame claims would be read past its end.
    if (!bits || rowStride < (width - 1) * pixelStride + offset + 1
        || qsizetype(rowStride) * (height - 1) + qsizetype(width) * pixelStride
            > qsizetype(m_frame.mappedBytes(0)))
        return;
    // The data pointer is moved by the offset so that LumaView's formula x * pixelStride lands on
    // the Y bytes.
    m_view = LumaView {bits + offset, width, height, rowStride, pixelStride};
}

void FrameLuma::convertRGB(int bytesPerPixel, int red, int green, int blue)
{
    const uchar *bits = m_frame.bits(0);
    const int rowStride = m_frame.bytesPerLine(0);
    const int width = m_frame.width();
    const int height = m_frame.height();
    // Each row needs width * bytesPerPixel bytes and all rows must fit in the mapped plane;
    // otherwise m_view stays empty.
    if (!bits || rowStride < width * bytesPerPixel
        || qsizetype(rowStride) * height > qsizetype(m_frame.mappedBytes(0)))
        return;
    m_converted.resize(qsizetype(width) * height);
    uchar *target = reinterpret_cast<uchar *>(m_converted.data());
    for (int y = 0; y < height; ++y) {
        const uchar *pixel = bits + qsizetype(y) * rowStride;
        // The weights add up to 256, so the shift by 8 divides by it: white gives (255 * 256) >> 8
        // = 255.
        for (int x = 0; x < width; ++x, pixel += bytesPerPixel)
            *target++ = uchar((pixel[red] * 77 + pixel[green] * 150 + pixel[blue] * 29) >> 8);
    }
    // The converted copy is packed, so its rowStride equals its width.
    m_view = LumaView {reinterpret_cast<const uchar *>(m_converted.constData()), width, height,
                       width, 1};
}

void FrameLuma::convertThroughImage()
{
    // m_mapped is cleared so that the destructor skips the unmap.
    m_frame.unmap();
    m_mapped = false;
    m_image = m_frame.toImage().convertToFormat(QImage::Format_Grayscale8);
    // A null image from a failed conversion leaves m_view empty.
    if (!m_image.isNull())
        m_view = lumaOf(m_image);
}
