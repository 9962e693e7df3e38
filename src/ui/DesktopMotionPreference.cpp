/*
 * Works out whether motion should be reduced from the desktop's setting. With a connected bus it
 * subscribes to the portal's SettingChanged signal and sends an asynchronous Read of
 * enable-animations. It falls back to parsing kdeglobals when there is no bus, or when the Read
 * fails or returns no boolean. m_portalAnswered is shared by these paths: once the portal has
 * given a boolean, a late Read reply and every file-watcher notification are ignored. The file
 * fallback is set up once; later calls only read the file again.
 */
#include "DesktopMotionPreference.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
// A kdeglobals holds a few kilobytes; anything far larger is no settings file.
constexpr qint64 kdeGlobalsLimit = 1 << 20;

// The value of a [KDE] group's AnimationDurationFactor in a kdeglobals text,
// the last entry counting. A key may carry options ("AnimationDurationFactor[$i]"),
// and so may a group header ("[KDE][$i]").
std::optional<QByteArray> kdeAnimationFactor(QByteArrayView text)
{
    // Walks the text one trimmed line at a time. A group header sets inKdeGroup, and each matching
    // entry in a KDE group overwrites value, so the last one wins even across several [KDE]
    // groups.
    constexpr QByteArrayView key("AnimationDurationFactor");
    std::optional<QByteArray> value;
    bool inKdeGroup = false;
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        // A negative end means the last line has no newline: that line takes the rest of the text,
        // and text becomes empty, which ends the loop.
        const QByteArrayView line = text.first(end < 0 ? text.size() : end).trimmed();
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
        if (line.startsWith('[')) {
            // Any other header, such as [General], leaves the KDE group, so an
            // AnimationDurationFactor under it is ignored.
            inKdeGroup = line == "[KDE]" || line.startsWith("[KDE][$");
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // The '#' test runs after trimming, so indented comments are skipped as well, together
        // with any line that has no '='.
        if (!inKdeGroup || line.startsWith('#') || equals < 0)
            continue;
        const QByteArrayView name = line.first(equals).trimmed();
        // Matches the bare key, or the key followed by options such as "[$i]". A longer name like
        // "AnimationDurationFactorX" fails because its rest does not begin with "[$".
        if (name == key || (name.startsWith(key) && name.sliced(key.size()).startsWith("[$")))
            value = line.sliced(equals + 1).trimmed().toByteArray();
    }
    // Absent when no matching entry lies in a KDE group; an entry with nothing after '=' gives an
    // empty array, which then fails to parse as a number.
    return value;
}

QString userKdeGlobals()
{
    // Built from the writable generic config location. The file need not exist, since
    // fromKdeGlobals and the watcher both handle its absence.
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
    // Without a bus neither the signal nor Read can work, so the file is used straight away; until
    // then the preference is the base class's false.
    if (m_bus.isConnected()) {
        // Subscribing before the Read lets a change made while the Read is pending reach
        // settingChanged. The SLOT string must match the public slot's signature exactly.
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
    // A value still wrapped after three layers, or a non-boolean such as a number, gives absent.
    if (inner.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    // enable-animations true means motion is allowed, so the flag is inverted: false gives reduced
    // motion.
    return !inner.toBool();
}

std::optional<bool> DesktopMotionPreference::fromKdeGlobals(const QString &path)
{
    // Read afresh every time: QSettings keeps a file it has read and takes a
    // rewrite of the same size within the same millisecond for no change.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit is read, so a file of exactly the limit passes and any larger file
    // is caught without reading all of it.
    const QByteArray text = file.read(kdeGlobalsLimit + 1);
    if (text.size() > kdeGlobalsLimit)
        return std::nullopt;
    const std::optional<QByteArray> factor = kdeAnimationFactor(text);
    if (!factor)
        return std::nullopt;
    bool number = false;
    const double value = factor->toDouble(&number);
    // Only a value that parses as exactly 0 means reduced: "0" or "0.0" gives true, while "0.5" or
    // unparsable text gives false rather than absent.
    return number && value == 0.0;
}

void DesktopMotionPreference::readPortal()
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << interfaceGroup << animationsKey;
    // The watcher is parented to this object, so it goes with it if no reply ever comes; the
    // handler deletes it later once it fires.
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
                // An error or a non-boolean reply hands over to kdeglobals; m_portalAnswered stays
                // false, so a later SettingChanged can still take over.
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
    // A change that is not a boolean leaves the current value. A boolean marks the portal as
    // answered, which silences the file watcher and any pending Read reply.
    if (const std::optional<bool> reduce = fromPortalValue(QVariant::fromValue(value))) {
        m_portalAnswered = true;
        setReduceMotion(*reduce);
    }
}

void DesktopMotionPreference::useKdeGlobals()
{
    // A missing file, key or number counts as motion allowed.
    setReduceMotion(fromKdeGlobals(m_kdeglobals).value_or(false));
    // Any watched directory means the watch already exists; returning here keeps a second call
    // from connecting reread twice.
    if (!m_watcher.directories().isEmpty())
        return;
    // Watch the folder too: KDE replaces the file rather than writing into it.
    m_watcher.addPath(QFileInfo(m_kdeglobals).absolutePath());
    // The watcher cannot watch a missing file, so the file is added only if it exists; reread adds
    // it once it appears.
    if (QFileInfo::exists(m_kdeglobals))
        m_watcher.addPath(m_kdeglobals);
    const auto reread = [this] {
        if (m_portalAnswered)
            return;
        setReduceMotion(fromKdeGlobals(m_kdeglobals).value_or(false));
        // A file that was replaced drops out of the watcher's files, so it is added back whenever
        // it exists and is not watched.
        if (QFileInfo::exists(m_kdeglobals) && !m_watcher.files().contains(m_kdeglobals))
            m_watcher.addPath(m_kdeglobals);
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, reread);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, reread);
}
