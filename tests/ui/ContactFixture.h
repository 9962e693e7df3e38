#pragma once

#include "lookup/ContactEmail.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A contact address on a settings file of its own in a temporary folder,
// optionally holding a stored text to start from.
struct ContactFixture
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
    std::unique_ptr<ContactEmail> contact;

    explicit ContactFixture(std::optional<QString> stored = std::nullopt)
    {
        if (stored) {
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(QLatin1String(ContactEmail::settingsKey), *stored);
        }
        contact =
            std::make_unique<ContactEmail>(std::make_unique<QSettings>(path, QSettings::IniFormat));
    }

    QVariant stored() const
    {
        const QSettings settings(path, QSettings::IniFormat);
        return settings.value(QLatin1String(ContactEmail::settingsKey));
    }
};
