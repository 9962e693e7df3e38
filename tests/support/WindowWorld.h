#pragma once

#include "FakeCamera.h"
#include "FakeClock.h"
#include "FakeLookupService.h"
#include "RecordingAnnouncer.h"
#include "TemporaryAppData.h"
#include "lookup/ContactEmail.h"
#include "model/AchievementTracker.h"
#include "model/ScanSession.h"
#include "ui/MotionPreference.h"
#include "ui/WindowContext.h"

#include <QTemporaryDir>

#include <memory>

// Everything a main window is built on, as fakes: a session on a fake
// lookup service (answers at once unless held), a recording announcer, a
// clock the test advances, the contact address in a temporary settings file,
// and a fake camera platform for every window made. Set the fields before
// making a window; the camera fakes of the last window made stay reachable.
struct WindowWorld
{
    explicit WindowWorld(bool withAddress = true);

    WindowContext context();
    BarcodeCamera::Parts cameraParts();

    TemporaryAppData appData;
    QTemporaryDir dir;
    FakeLookupService lookup;
    RecordingAnnouncer announcer;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    MotionPreference motion;
    ContactEmail contact;
    AchievementTracker tracker;
    ScanSession session;

    // What the export dialogs answer (absent: the user cancels).
    std::optional<QString> chosenFile;

    // What the next camera finds.
    QList<CameraDevice> cameras {{QStringLiteral("cam-0"), QStringLiteral("Integrated Camera")}};
    CameraAccess::Status access = CameraAccess::Status::Authorized;
    // The last camera's fakes, owned by its BarcodeCamera.
    FakeCameraBackend *backend = nullptr;
    FakeAccess *accessFake = nullptr;
};
