#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The user's contact e-mail address, which Open Library asks every client to
// send. The address is saved in the settings under "openLibraryContactEmail";
// the lookup reads it back with storedAddress() at every fetch.
class ContactEmail final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(bool needsAddress READ needsAddress NOTIFY addressChanged)

public:
    static constexpr const char *settingsKey = "openLibraryContactEmail";

    // Starts with the stored text exactly as stored, or the empty text.
    // The settings object is used on this object's thread only.
    explicit ContactEmail(std::unique_ptr<QSettings> settings, QObject *parent = nullptr);
    ~ContactEmail() override;

    // The instance the application uses, on the default settings.
    static ContactEmail &shared();

    QString address() const { return m_address; }
    // True while address is not a valid address.
    bool needsAddress() const;
    // Trims blanks and line breaks, then saves the text when it is valid.
    // False, changing nothing, when it is not.
    bool save(const QString &text);

    // Whether the text, untrimmed, is a usable address: it matches
    // "^[^@\s,;()<>]+@[^@\s,;()<>]+\.[^@\s,;()<>.]+$" (ICU) and holds no
    // control character or line/paragraph separator, as it goes into an
    // HTTP header.
    static bool isValidAddress(const QString &text);
    // The saved address when it is valid, read afresh from settings.
    static std::optional<QString> storedAddress(const QSettings &settings);
    // The same on the default settings, from any thread.
    static std::optional<QString> storedAddress();

signals:
    void addressChanged(const QString &address);

private:
    std::unique_ptr<QSettings> m_settings;
    QString m_address;
};
