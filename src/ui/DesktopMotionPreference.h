#pragma once

#include "MotionPreference.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QFileSystemWatcher>

#include <optional>

// The desktop's own "animations off" setting as the reduced-motion
// preference: the XDG desktop portal's org.gnome.desktop.interface
// enable-animations, followed through the portal's SettingChanged signal;
// where no portal answers, KDE's AnimationDurationFactor of 0 in kdeglobals,
// followed by watching the file. Read once at start, without blocking it.
class DesktopMotionPreference : public MotionPreference
{
    Q_OBJECT

public:
    // kdeglobals: the KDE settings file to fall back on.
    DesktopMotionPreference(const QDBusConnection &bus, QString kdeglobals,
                            QObject *parent = nullptr);
    // The session bus and the user's kdeglobals.
    explicit DesktopMotionPreference(QObject *parent = nullptr);

    // Reduced motion from the portal's value of enable-animations (a boolean,
    // possibly wrapped in variants); absent when it is no boolean.
    static std::optional<bool> fromPortalValue(const QVariant &value);
    // Reduced motion from a kdeglobals file: AnimationDurationFactor 0 in
    // its [KDE] group; absent without the file or the key, or when the file
    // is far too large to be one.
    static std::optional<bool> fromKdeGlobals(const QString &path);

public slots:
    // The portal's SettingChanged signal (D-Bus reaches public slots only).
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readPortal();
    void useKdeGlobals();

    QDBusConnection m_bus;
    QString m_kdeglobals;
    QFileSystemWatcher m_watcher;
    bool m_portalAnswered = false;
};
