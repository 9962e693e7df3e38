/*
 * Adapts Qt Multimedia to CameraBackend, and checks Linux device nodes for CameraAccess.
 * QtCameraBackend maps each QCameraDevice to a CameraDevice keyed by its UTF-8 id. It attaches at
 * most one QCamera at a time to the session and remembers whether running was requested, so a
 * camera chosen later starts accordingly. VideoDeviceAccess answers by trying to open the video
 * device nodes.
 */
#include "QtCameraBackend.h"

#include <QCameraDevice>
#include <QDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

CameraDevice deviceOf(const QCameraDevice &device)
{
    CameraDevice::Position position = CameraDevice::Position::Unspecified;
    if (device.position() == QCameraDevice::BackFace)
        position = CameraDevice::Position::Back;
    else if (device.position() == QCameraDevice::FrontFace)
        position = CameraDevice::Position::Front;
    // setInput matches devices by this same UTF-8 conversion of the id.
    return {QString::fromUtf8(device.id()), device.description(), position};
}

} // namespace

QtCameraBackend::QtCameraBackend()
{
    connect(&m_mediaDevices, &QMediaDevices::videoInputsChanged, this,
            &CameraBackend::devicesChanged);
}

QtCameraBackend::~QtCameraBackend()
{
    // Members are destroyed in reverse order, so m_camera goes before m_session; detaching first
    // keeps the session from holding a destroyed camera.
    m_session.setCamera(nullptr);
    m_session.setVideoSink(nullptr);
}

QList<CameraDevice> QtCameraBackend::devices()
{
    QList<CameraDevice> list;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        list.append(deviceOf(device));
    return list;
}

std::optional<CameraDevice> QtCameraBackend::defaultDevice()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return std::nullopt;
    return deviceOf(device);
}

bool QtCameraBackend::setInput(const CameraDevice &wanted)
{
    const auto inputs = QMediaDevices::videoInputs();
    const auto match = std::find_if(inputs.begin(), inputs.end(), [&](const QCameraDevice &d) {
        return QString::fromUtf8(d.id()) == wanted.id;
    });
    // An unknown id leaves the current camera in place.
    if (match == inputs.end())
        return false;
    auto camera = std::make_unique<QCamera>(*match);
    // A camera that fails on creation is dropped, and the current one stays attached.
    if (camera->error() != QCamera::NoError)
        return false;
    // The old camera is detached before the move assignment destroys it.
    m_session.setCamera(nullptr);
    m_camera = std::move(camera);
    // The connection ends with the camera it belongs to, and every real error is reported as
    // failed().
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error != QCamera::NoError)
            emit failed();
    });
    m_session.setCamera(m_camera.get());
    // A new QCamera starts inactive: a switch while running must go on running.
    if (m_running)
        m_camera->start();
    return true;
}

bool QtCameraBackend::addOutput()
{
    m_session.setVideoSink(sink());
    // Success is judged by whether the session kept the sink.
    return m_session.videoSink() == sink();
}

void QtCameraBackend::startRunning()
{
    // The flag is kept even with no camera, so that a later setInput starts the camera.
    m_running = true;
    if (m_camera)
        m_camera->start();
}

void QtCameraBackend::stopRunning()
{
    m_running = false;
    if (m_camera)
        m_camera->stop();
}

VideoDeviceAccess::VideoDeviceAccess(QString deviceFolder)
    : m_deviceFolder(std::move(deviceFolder))
{ }

CameraAccess::Status VideoDeviceAccess::status()
{
    const QDir folder(m_deviceFolder);
    const QStringList names = folder.entryList(
        {QStringLiteral("video*")}, QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // With no video nodes there is nothing to be denied.
    if (names.isEmpty())
        return Status::Authorized;
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        // O_NONBLOCK keeps the open from waiting on a busy device; one node that opens is enough,
        // and it is closed right away.
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return Status::Authorized;
        }
    }
    return Status::Denied;
}

void VideoDeviceAccess::request(std::function<void(bool granted)> answer)
{
    // With no prompt, the answer comes at once and from the current status.
    answer(status() == Status::Authorized);
}
