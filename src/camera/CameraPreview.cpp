/*
 * Paints the newest frame from a video sink over the whole widget, keeping its aspect ratio,
 * centred and cropped at the edges; until a frame turns into an image, the widget stays black.
 */
#include "CameraPreview.h"

#include <QPainter>

CameraPreview::CameraPreview(QVideoSink *source, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (source) {
        connect(source, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            m_frame = frame;
            update();
        });
    }
}

QRect CameraPreview::pictureRect(QSize frameSize) const
{
    if (frameSize.isEmpty())
        return {};
    // Example: a 1280x720 frame in a 400x400 widget covers 711x400 placed at x -155, so about 155
    // pixels are cut off each side.
    const QSize covering = frameSize.scaled(size(), Qt::KeepAspectRatioByExpanding);
    return QRect(QPoint((width() - covering.width()) / 2, (height() - covering.height()) / 2),
                 covering);
}

void CameraPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isValid())
        return;
    const QImage picture = m_frame.toImage();
    if (picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(picture.size()), picture);
}
