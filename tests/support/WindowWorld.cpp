/*
 * Builds the shared fakes a window needs and makes new camera fakes each time a window asks for
 * them.
 */
#include "WindowWorld.h"

#include "RecordingFileChooser.h"

#include <QSettings>

WindowWorld::WindowWorld(bool withAddress)
    : contact(std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")),
                                          QSettings::IniFormat))
    , tracker(std::nullopt, AchievementTracker::loadRanks())
    , session(std::nullopt, &tracker, lookup, announcer, clock.get())
{
    if (withAddress)
        contact.save(QStringLiteral("reader@example.org"));
}

WindowContext WindowWorld::context()
{
    return WindowContext {
        session,
        contact,
        announcer,
        motion,
        clock,
        [this] { return cameraParts(); },
        [this](QWidget *) { return std::make_unique<RecordingFileChooser>(chosenFile); }};
}

BarcodeCamera::Parts WindowWorld::cameraParts()
{
    auto fakeBackend = std::make_unique<FakeCameraBackend>();
    fakeBackend->present = cameras;
    // The first listed camera becomes the platform default; an empty list leaves none.
    if (!cameras.isEmpty())
        fakeBackend->platformDefault = cameras.first();
    auto fakeAccess = std::make_unique<FakeAccess>();
    fakeAccess->current = access;
    // Raw pointers for the test; the parts, then the camera they go to, own these objects.
    backend = fakeBackend.get();
    accessFake = fakeAccess.get();

    BarcodeCamera::Parts parts;
    parts.backend = std::move(fakeBackend);
    parts.access = std::move(fakeAccess);
    parts.smileDetector = std::make_unique<SmileDetector>(nullptr);
    parts.clock = clock;
    parts.settings = std::make_shared<QSettings>(dir.filePath(QStringLiteral("camera.ini")),
                                                 QSettings::IniFormat);
    // A fixed index and launch time make any choice based on them the same on every run.
    parts.randomIndex = [](int) { return 0; };
    parts.launchTime = std::chrono::nanoseconds(0);
    return parts;
}
