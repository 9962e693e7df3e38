#pragma once

// A review screen on a real scan session with a fake lookup service, a
// recording announcer and a recording file chooser, for the review tests
// and the screenshots.

#include "FakeClock.h"
#include "FakeLookupService.h"
#include "RecordingAnnouncer.h"
#include "RecordingFileChooser.h"

#include "lookup/ContactEmail.h"
#include "model/ScanSession.h"
#include "ui/MotionPreference.h"
#include "ui/WindowContext.h"

#include <QSettings>
#include <QTemporaryDir>

// Hands the requests on to a chooser the test keeps.
class ForwardingChooser final : public ExportService::FileChooser
{
public:
    explicit ForwardingChooser(ExportService::FileChooser &target)
        : m_target(target)
    { }
    std::optional<QString> chooseNewFile(const ExportService::SaveRequest &request) override
    {
        return m_target.chooseNewFile(request);
    }
    std::optional<QString> chooseExistingFile(const ExportService::OpenRequest &request) override
    {
        return m_target.chooseExistingFile(request);
    }

private:
    ExportService::FileChooser &m_target;
};

struct ReviewFixture
{
    QTemporaryDir folder;
    FakeLookupService service;
    RecordingAnnouncer announcer;
    ScanSession session {std::nullopt, nullptr, service, announcer};
    ContactEmail contact {std::make_unique<QSettings>(
        folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)};
    MotionPreference motion;
    RecordingFileChooser chooser;

    WindowContext context()
    {
        return {session,
                contact,
                announcer,
                motion,
                std::make_shared<FakeClock>(),
                [] { return BarcodeCamera::Parts(); },
                [this](QWidget *) { return std::make_unique<ForwardingChooser>(chooser); }};
    }

    // A found row for each title, a failed row for an empty title.
    void addFound(const QString &isbn, const QString &title)
    {
        BookMetadata record;
        record.title = title;
        record.isbn = isbn;
        record.authors = {{QStringLiteral("Ada"), QStringLiteral("Lovelace")}};
        record.publisher = QStringLiteral("Pub");
        record.publicationYear = 1843;
        service.answers.insert(isbn, std::optional<BookMetadata>(record));
        session.add(isbn);
    }
    void addFailed(const QString &isbn)
    {
        service.answers.insert(isbn, BookLookup::LookupError::notFound());
        session.add(isbn);
    }
    QString path(const QString &name) const { return folder.filePath(name); }
};
