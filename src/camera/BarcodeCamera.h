#pragma once

#include "camera/BarcodeReader.h"
#include "camera/CameraBackend.h"
#include "camera/SmileDetector.h"
#include "model/Clock.h"

#include <QObject>
#include <QSettings>
#include <QThread>
#include <QVideoFrame>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FrameWorker;

// The camera as the main window sees it: permission, choice of camera, the
// capture session, barcode reading on a worker thread and the greetings for
// a smiling user. Lives on the main thread; every observable change is
// signalled only when the value changes.
class BarcodeCamera : public QObject
{
    Q_OBJECT

public:
    enum class Status { Idle, Starting, Running, Denied, Unavailable };
    Q_ENUM(Status)
    using Choice = CameraDevice;

    // The settings key of the camera the user chose last.
    static constexpr const char *cameraIDKey = "scannerCameraID";
    // No smile is looked for and no greeting shown this soon after launch.
    static constexpr std::chrono::seconds quietStart {10};

    // What the camera runs on; tests put fakes in.
    struct Parts
    {
        std::unique_ptr<CameraBackend> backend;
        std::unique_ptr<CameraAccess> access;
        std::unique_ptr<SmileDetector> smileDetector;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<QSettings> settings;
        // A uniform pick in [0, count).
        std::function<int(int count)> randomIndex;
        // Monotonic launch time; absent: the process-wide one, fixed by the
        // first camera made.
        std::optional<std::chrono::nanoseconds> launchTime;
    };
    // Qt Multimedia, video-device access, the installed cascades, the system
    // clock, the application's settings and the system random generator.
    static Parts platformParts();

    explicit BarcodeCamera(Parts parts = platformParts(), QObject *parent = nullptr);
    ~BarcodeCamera() override;

    Status status() const { return m_status; }
    QList<Choice> cameras() const { return m_cameras; }
    std::optional<QString> currentID() const { return m_currentID; }
    bool smiling() const { return m_smiling; }
    // The greeting's text key (English); show it translated in "GreetingView".
    QString greeting() const { return m_greeting; }

    // Set by the main window before start(); called on the main thread.
    std::function<void(const QString &isbn)> onISBN = [](const QString &) {};
    std::function<void(const QString &payload)> onOtherBarcode = [](const QString &) {};
    std::function<int()> totalScanned = [] { return 0; };

    void start();
    void stop();
    void refreshCameras();
    void selectCamera(const QString &id);

    // The frames of the running session, for CameraPreview.
    QVideoSink *previewSource() const;

    // Hands one frame's codes to the callbacks: every ISBN in order, or else
    // the first other payload. Main thread.
    void deliver(const BarcodeReader::Scan &scan);

signals:
    void statusChanged(BarcodeCamera::Status status);
    void camerasChanged();
    void currentIDChanged();
    void smilingChanged(bool smiling);
    void greetingChanged(const QString &greeting);

private:
    void accessAnswered(bool granted);
    void beginRunning();
    void configureAndRun();
    bool configureIfNeeded();
    std::optional<CameraDevice> preferredDevice();
    std::optional<CameraDevice> deviceWithID(const QString &id);
    void switchInput(const CameraDevice &device);
    void markRunning();
    void markUnavailable();
    void backendFailed();
    void enqueue(std::function<void()> work);

    void frameArrived(const QVideoFrame &frame);
    void greet();
    void hideGreeting();
    std::chrono::nanoseconds sinceLaunch() const;

    void setStatus(Status status);
    void setCurrentID(std::optional<QString> id);
    void setSmiling(bool smiling);
    void setGreeting(const QString &greeting);

    Parts m_parts;
    std::chrono::nanoseconds m_launchTime;
    Status m_status = Status::Idle;
    QList<Choice> m_cameras;
    std::optional<QString> m_currentID;
    bool m_smiling = false;
    QString m_greeting;
    bool m_hasGreeted = false;
    std::optional<std::chrono::nanoseconds> m_nextGreetingAllowed;
    int m_greetingsInARun = 0;
    bool m_configured = false;
    bool m_wantsRunning = false;

    QThread m_workerThread;
    FrameWorker *m_worker = nullptr;
    std::atomic<bool> m_workerBusy = false;
};
