#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVideoSink>

#include <functional>
#include <optional>

// One camera as the platform lists it.
struct CameraDevice
{
    enum class Position { Unspecified, Back, Front };

    QString id;
    QString name;
    Position position = Position::Unspecified;

    friend bool operator==(const CameraDevice &, const CameraDevice &) = default;
};

// The capture platform as the barcode camera uses it: the cameras present,
// one input at a time, one frame output, run and stop. Called on the thread
// that owns it; frames arrive through sink().
class CameraBackend : public QObject
{
    Q_OBJECT

public:
    // The cameras present now, in the platform's order.
    virtual QList<CameraDevice> devices() = 0;
    // The platform's default camera, when it has one.
    virtual std::optional<CameraDevice> defaultDevice() = 0;
    // Makes the device the session's only input. On failure the session may
    // be left without input.
    virtual bool setInput(const CameraDevice &device) = 0;
    // Connects the frame output to the session; false when refused.
    virtual bool addOutput() = 0;
    virtual void startRunning() = 0;
    // Stops the session; harmless when it is not running.
    virtual void stopRunning() = 0;

    // Where the session's frames arrive, on this object's thread.
    QVideoSink *sink() { return &m_sink; }

signals:
    // The set of video inputs changed (a camera plugged in or removed).
    void devicesChanged();
    // The running camera failed (unplugged, taken by another program).
    void failed();

private:
    QVideoSink m_sink;
};

// Whether the user lets the application use the camera.
class CameraAccess
{
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized };

    virtual ~CameraAccess() = default;
    virtual Status status() = 0;
    // Asks the user; answer runs once, on any thread.
    virtual void request(std::function<void(bool granted)> answer) = 0;
};
