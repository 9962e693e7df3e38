#pragma once

#include "camera/CameraBackend.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>

#include <memory>

// The capture platform on Qt Multimedia: QMediaDevices lists the cameras, a
// QMediaCaptureSession feeds the camera's frames into our own video sink.
class QtCameraBackend final : public CameraBackend
{
public:
    QtCameraBackend();
    ~QtCameraBackend() override;

    QList<CameraDevice> devices() override;
    std::optional<CameraDevice> defaultDevice() override;
    bool setInput(const CameraDevice &device) override;
    bool addOutput() override;
    void startRunning() override;
    void stopRunning() override;

private:
    QMediaDevices m_mediaDevices;
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    bool m_running = false;
};

// Camera access on Linux: there is no permission prompt, so access is granted
// unless video devices exist and none of them may be opened for reading and
// writing (the user is not in the "video" group).
class VideoDeviceAccess final : public CameraAccess
{
public:
    explicit VideoDeviceAccess(QString deviceFolder = QStringLiteral("/dev"));

    Status status() override;
    void request(std::function<void(bool granted)> answer) override;

private:
    QString m_deviceFolder;
};
