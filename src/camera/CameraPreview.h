#pragma once

#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

// Shows the camera's frames as they come: the picture fills the view, keeps
// its aspect ratio and is cropped at the edges; it is not mirrored or turned.
class CameraPreview : public QWidget
{
    Q_OBJECT

public:
    explicit CameraPreview(QVideoSink *source, QWidget *parent = nullptr);

    // Where the latest frame is drawn: its size scaled to cover the view,
    // centred.
    QRect pictureRect(QSize frameSize) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QVideoSink> m_source;
    QVideoFrame m_frame;
};
