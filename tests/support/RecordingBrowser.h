#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Stands in for the user's browser: records every address that
// QDesktopServices::openUrl hands over for one scheme while it lives.
class RecordingBrowser : public QObject
{
    Q_OBJECT

public:
    explicit RecordingBrowser(const QString &scheme = QStringLiteral("https"))
        : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(m_scheme, this, "open");
    }
    ~RecordingBrowser() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }

private:
    QString m_scheme;
};
