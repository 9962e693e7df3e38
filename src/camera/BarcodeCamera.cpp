#include "BarcodeCamera.h"

#include "camera/FrameReader.h"
#include "camera/GreetingView.h"
#include "camera/QtCameraBackend.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRandomGenerator>

using namespace std::chrono_literals;

namespace {

const char *const thanksGreeting = QT_TRANSLATE_NOOP("GreetingView", "Thanks for using Varnelo!");
constexpr auto greetingShown = 5s;
constexpr auto pauseInPair = 1s;
constexpr auto pauseAfterPair = 45s;
constexpr int thanksFromBooks = 100;

// The process-wide launch time: fixed by the first camera that asks.
std::chrono::nanoseconds processLaunchTime(const Clock &clock)
{
    static const std::chrono::nanoseconds launch = clock.elapsed();
    return launch;
}

} // namespace

// Reads barcodes on the camera's worker thread, one frame at a time.
class FrameWorker : public QObject
{
public:
    FrameReader reader;
};

BarcodeCamera::Parts BarcodeCamera::platformParts()
{
    Parts parts;
    parts.backend = std::make_unique<QtCameraBackend>();
    parts.access = std::make_unique<VideoDeviceAccess>();
    parts.smileDetector = std::make_unique<SmileDetector>(
        CascadeSmileFinder::load(CascadeSmileFinder::installedFolder()));
    parts.clock = std::make_shared<SystemClock>();
    parts.settings = std::make_shared<QSettings>();
    parts.randomIndex = [](int count) { return int(QRandomGenerator::global()->bounded(count)); };
    return parts;
}

BarcodeCamera::BarcodeCamera(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_launchTime(m_parts.launchTime.value_or(processLaunchTime(*m_parts.clock)))
    , m_greeting(GreetingView::greetings().constFirst())
    , m_worker(new FrameWorker)
{
    m_workerThread.setObjectName(QStringLiteral("Varnelo.barcode-camera"));
    m_worker->moveToThread(&m_workerThread);
    m_workerThread.start();
    connect(m_parts.backend.get(), &CameraBackend::devicesChanged, this,
            &BarcodeCamera::refreshCameras);
    connect(m_parts.backend.get(), &CameraBackend::failed, this, &BarcodeCamera::backendFailed);
    connect(m_parts.backend->sink(), &QVideoSink::videoFrameChanged, this,
            &BarcodeCamera::frameArrived);
}

BarcodeCamera::~BarcodeCamera()
{
    m_parts.backend->stopRunning();
    m_workerThread.quit();
    m_workerThread.wait();
    delete m_worker;
    // Looks still running finish here; their greetings are posted to this
    // object and dropped with it.
    m_parts.smileDetector.reset();
}

QVideoSink *BarcodeCamera::previewSource() const
{
    return m_parts.backend->sink();
}

void BarcodeCamera::start()
{
    if (m_status == Status::Starting || m_status == Status::Running)
        return;
    m_wantsRunning = true;
    switch (m_parts.access->status()) {
    case CameraAccess::Status::Authorized:
        beginRunning();
        break;
    case CameraAccess::Status::NotDetermined:
        setStatus(Status::Starting);
        m_parts.access->request([self = QPointer(this)](bool granted) {
            // The answer may come on any thread; the camera may be gone by then.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, granted] {
                    if (self)
                        self->accessAnswered(granted);
                },
                Qt::QueuedConnection);
        });
        break;
    case CameraAccess::Status::Restricted:
    case CameraAccess::Status::Denied:
        setStatus(Status::Denied);
        break;
    }
}

void BarcodeCamera::stop()
{
    m_wantsRunning = false;
    if (m_status != Status::Starting && m_status != Status::Running)
        return;
    setStatus(Status::Idle);
    enqueue([this] { m_parts.backend->stopRunning(); });
}

void BarcodeCamera::accessAnswered(bool granted)
{
    if (!m_wantsRunning)
        return;
    if (granted)
        beginRunning();
    else
        setStatus(Status::Denied);
}

void BarcodeCamera::beginRunning()
{
    setStatus(Status::Starting);
    enqueue([this] { configureAndRun(); });
}

// Runs after the work queued before it, so a stop() queued later stops the
// session again; markRunning() then leaves the idle status alone.
void BarcodeCamera::configureAndRun()
{
    if (!configureIfNeeded()) {
        markUnavailable();
        return;
    }
    m_parts.backend->startRunning();
    markRunning();
}

bool BarcodeCamera::configureIfNeeded()
{
    if (m_configured)
        return true;
    const auto device = preferredDevice();
    if (!device || !m_parts.backend->setInput(*device) || !m_parts.backend->addOutput())
        return false;
    m_configured = true;
    setCurrentID(device->id);
    refreshCameras();
    return true;
}

std::optional<CameraDevice> BarcodeCamera::preferredDevice()
{
    const QList<CameraDevice> devices = m_parts.backend->devices();
    if (devices.isEmpty())
        return m_parts.backend->defaultDevice();
    const QString stored = m_parts.settings->value(cameraIDKey).toString();
    for (const CameraDevice &device : devices) {
        if (!stored.isEmpty() && device.id == stored)
            return device;
    }
    return devices.constFirst();
}

std::optional<CameraDevice> BarcodeCamera::deviceWithID(const QString &id)
{
    for (const CameraDevice &device : m_parts.backend->devices()) {
        if (device.id == id)
            return device;
    }
    return std::nullopt;
}

void BarcodeCamera::refreshCameras()
{
    const QList<CameraDevice> devices = m_parts.backend->devices();
    if (devices == m_cameras)
        return;
    m_cameras = devices;
    emit camerasChanged();
}

void BarcodeCamera::selectCamera(const QString &id)
{
    // After a failure nothing is configured any more: choosing the camera
    // that is still current tries it again.
    if (m_configured && m_currentID == id)
        return;
    const auto device = deviceWithID(id);
    if (!device)
        return;
    m_parts.settings->setValue(cameraIDKey, id);
    if (m_configured) {
        enqueue([this, device = *device] { switchInput(device); });
        return;
    }
    // Nothing is configured: the choice takes effect at the next
    // configuration, which a camera left unavailable tries at once.
    if (m_wantsRunning && m_status == Status::Unavailable)
        beginRunning();
}

// A failed switch must not leave a running session without input: go back to
// the camera in use, or, when that fails too, to unavailable with nothing
// configured, so that the next choice or start() configures afresh.
void BarcodeCamera::switchInput(const CameraDevice &device)
{
    if (m_parts.backend->setInput(device)) {
        setCurrentID(device.id);
        return;
    }
    const auto previous = m_currentID ? deviceWithID(*m_currentID) : std::nullopt;
    if (previous && m_parts.backend->setInput(*previous))
        return;
    m_configured = false;
    setCurrentID(std::nullopt);
    m_parts.backend->stopRunning();
    if (m_wantsRunning)
        markUnavailable();
}

void BarcodeCamera::markRunning()
{
    if (m_status == Status::Starting)
        setStatus(Status::Running);
}

void BarcodeCamera::markUnavailable()
{
    setStatus(Status::Unavailable);
}

// The platform reports the camera failed after it started (Qt says it is
// active before any frame flows): the session must be set up afresh.
void BarcodeCamera::backendFailed()
{
    m_configured = false;
    m_parts.backend->stopRunning();
    if (m_status == Status::Starting || m_status == Status::Running)
        markUnavailable();
}

void BarcodeCamera::enqueue(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void BarcodeCamera::frameArrived(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    const auto now = m_parts.clock->elapsed();
    if (now - m_launchTime >= quietStart) {
        // The detector joins its thread before the camera goes, so the
        // greeting posted here reaches a live object or is dropped with it.
        m_parts.smileDetector->look(frame, now, [this](bool smiling) {
            if (smiling)
                QMetaObject::invokeMethod(
                    this, [this] { greet(); }, Qt::QueuedConnection);
        });
    }
    // Frames that come while the worker is busy are dropped, not queued.
    if (m_workerBusy.exchange(true))
        return;
    QMetaObject::invokeMethod(
        m_worker,
        [this, frame] {
            const BarcodeReader::Scan scan = m_worker->reader.read(frame);
            // Free before the delivery is posted, so that a frame coming after
            // the delivery is never dropped for a read already finished.
            m_workerBusy = false;
            if (!scan.isEmpty())
                QMetaObject::invokeMethod(
                    this, [this, scan] { deliver(scan); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BarcodeCamera::deliver(const BarcodeReader::Scan &scan)
{
    if (!scan.isbns.isEmpty()) {
        for (const QString &isbn : scan.isbns)
            onISBN(isbn);
        return;
    }
    if (!scan.others.isEmpty())
        onOtherBarcode(scan.others.constFirst());
}

std::chrono::nanoseconds BarcodeCamera::sinceLaunch() const
{
    return m_parts.clock->elapsed() - m_launchTime;
}

void BarcodeCamera::greet()
{
    const auto now = m_parts.clock->elapsed();
    if (m_smiling || (m_nextGreetingAllowed && now < *m_nextGreetingAllowed)
        || sinceLaunch() < quietStart)
        return;
    QString text = GreetingView::greetings().constFirst();
    if (m_hasGreeted) {
        QStringList candidates = GreetingView::greetings();
        if (totalScanned() >= thanksFromBooks)
            candidates.append(QString::fromLatin1(thanksGreeting));
        text = candidates.at(m_parts.randomIndex(int(candidates.size())));
    }
    setGreeting(text);
    m_hasGreeted = true;
    setSmiling(true);
    auto pause = std::chrono::nanoseconds(pauseInPair);
    if (++m_greetingsInARun >= 2) {
        pause = pauseAfterPair;
        m_greetingsInARun = 0;
    }
    m_nextGreetingAllowed = now + greetingShown + pause;
    m_parts.clock->schedule(greetingShown, this, [this] { hideGreeting(); });
}

void BarcodeCamera::hideGreeting()
{
    setSmiling(false);
}

void BarcodeCamera::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged(status);
}

void BarcodeCamera::setCurrentID(std::optional<QString> id)
{
    if (m_currentID == id)
        return;
    m_currentID = std::move(id);
    emit currentIDChanged();
}

void BarcodeCamera::setSmiling(bool smiling)
{
    if (m_smiling == smiling)
        return;
    m_smiling = smiling;
    emit smilingChanged(smiling);
}

void BarcodeCamera::setGreeting(const QString &greeting)
{
    if (m_greeting == greeting)
        return;
    m_greeting = greeting;
    emit greetingChanged(greeting);
}
