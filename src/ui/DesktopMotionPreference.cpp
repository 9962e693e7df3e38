#include "DesktopMotionPreference.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

QString userKdeGlobals()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kdeglobals");
}

} // namespace

DesktopMotionPreference::DesktopMotionPreference(const QDBusConnection &bus, QString kdeglobals,
                                                 QObject *parent)
    : MotionPreference(false, parent)
    , m_bus(bus)
    , m_kdeglobals(std::move(kdeglobals))
{
    if (m_bus.isConnected()) {
        m_bus.connect(portalService, portalPath, settingsInterface,
                      QStringLiteral("SettingChanged"), this,
                      SLOT(settingChanged(QString, QString, QDBusVariant)));
        readPortal();
    } else {
        useKdeGlobals();
    }
}

DesktopMotionPreference::DesktopMotionPreference(QObject *parent)
    : DesktopMotionPreference(QDBusConnection::sessionBus(), userKdeGlobals(), parent)
{ }

std::optional<bool> DesktopMotionPreference::fromPortalValue(const QVariant &value)
{
    QVariant inner = value;
    // Read() wraps the value in a variant of its own; older portals twice.
    for (int depth = 0; depth < 3 && inner.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        inner = inner.value<QDBusVariant>().variant();
    if (inner.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !inner.toBool();
}

std::optional<bool> DesktopMotionPreference::fromKdeGlobals(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant factor = settings.value(QStringLiteral("KDE/AnimationDurationFactor"));
    if (!factor.isValid())
        return std::nullopt;
    bool number = false;
    const double value = factor.toString().trimmed().toDouble(&number);
    return number && value == 0.0;
}

void DesktopMotionPreference::readPortal()
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << interfaceGroup << animationsKey;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                const std::optional<bool> reduce = reply.isError()
                    ? std::nullopt
                    : fromPortalValue(QVariant::fromValue(reply.value()));
                // A change signalled meanwhile is newer than this answer.
                if (m_portalAnswered)
                    return;
                if (!reduce) {
                    useKdeGlobals();
                    return;
                }
                m_portalAnswered = true;
                setReduceMotion(*reduce);
            });
}

void DesktopMotionPreference::settingChanged(const QString &group, const QString &key,
                                             const QDBusVariant &value)
{
    if (group != interfaceGroup || key != animationsKey)
        return;
    if (const std::optional<bool> reduce = fromPortalValue(QVariant::fromValue(value))) {
        m_portalAnswered = true;
        setReduceMotion(*reduce);
    }
}

void DesktopMotionPreference::useKdeGlobals()
{
    setReduceMotion(fromKdeGlobals(m_kdeglobals).value_or(false));
    if (!m_watcher.directories().isEmpty())
        return;
    // Watch the folder too: KDE replaces the file rather than writing into it.
    m_watcher.addPath(QFileInfo(m_kdeglobals).absolutePath());
    if (QFileInfo::exists(m_kdeglobals))
        m_watcher.addPath(m_kdeglobals);
    const auto reread = [this] {
        if (m_portalAnswered)
            return;
        setReduceMotion(fromKdeGlobals(m_kdeglobals).value_or(false));
        if (QFileInfo::exists(m_kdeglobals) && !m_watcher.files().contains(m_kdeglobals))
            m_watcher.addPath(m_kdeglobals);
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, reread);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, reread);
}
