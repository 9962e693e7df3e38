/*
 * Qt Test cases for BarcodeCamera, built from fakes handed over through BarcodeCamera::Parts: a
 * backend that records each configuration step as a string, a permission source that is answered
 * by hand, a counting smile finder, a fake clock, INI settings in a temporary folder and a
 * recording random-index hook. init() fills m_parts fresh for every test, and make() moves them
 * into a new camera and spies on statusChanged, so each test calls make() once, after changing any
 * part. Tests drive start, stop and selectCamera, run the queued work with settle(), then compare
 * the status sequence, the backend calls and the stored settings. Later cases cover frame
 * decoding, greeting timing, the real Qt backend and video-device access.
 */
#include "FakeCamera.h"
#include "FakeClock.h"
#include "FrameFixtures.h"
#include "camera/BarcodeCamera.h"
#include "camera/GreetingView.h"
#include "camera/QtCameraBackend.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;
using Status = BarcodeCamera::Status;

namespace {

// The front camera is listed first, so it is the one chosen when no camera is stored.
const CameraDevice front {"cam-front", "Front Camera", CameraDevice::Position::Front};
const CameraDevice usb {"cam-usb", "USB Camera", CameraDevice::Position::Unspecified};

} // namespace

class BarcodeCameraTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startRunsFirstCamera();
    void secondStartChangesNothing();
    void stopBeforePermissionAnswer_data();
    void stopBeforePermissionAnswer();
    void permissionRefused_data();
    void permissionRefused();
    void noCamera();
    void platformDefaultWhenNoneDiscovered();
    void storedCameraMissing();
    void selectBeforeStart();
    void selectIgnoresUnknownAndCurrent();
    void stopThenStart();
    void configurationFailsAfterStop();
    void platformFailureAfterRunning_data();
    void platformFailureAfterRunning();
    void deliveryOrder();
    void framesReachCallbacks();
    void pluggedCameraAppears();
    void failedSwitchRestoresPrevious();
    void failedSwitchWithoutRestore();
    void noSmileLookInQuietStart();
    void greetingSchedule();
    void greetingCandidates_data();
    void greetingCandidates();
    void qtBackendWithoutCamera();
    void videoDeviceAccess();

private:
    BarcodeCamera &make();
    QList<Status> statuses() const;
    void settle();
    void pushFrame(const QImage &picture = QImage());
    // Offers a frame at the given time since launch and waits for the look.
    void smileAt(std::chrono::nanoseconds since);

    // Holds settings.ini and serves as an empty device folder for VideoDeviceAccess. It lives as
    // long as the test object, so files can outlast a single test.
    QTemporaryDir m_dir;
    std::shared_ptr<QSettings> m_settings;
    std::shared_ptr<FakeClock> m_clock;
    BarcodeCamera::Parts m_parts;
    // These pointers do not own their objects; after make() the camera owns them, and they stay
    // valid until cleanup() destroys it.
    FakeCameraBackend *m_backend = nullptr;
    FakeAccess *m_access = nullptr;
    FakeSmileFinder *m_finder = nullptr;
    SmileDetector *m_detector = nullptr;
    // Each call to the randomIndex hook appends its count here and returns m_randomPick.
    QList<int> m_randomCounts;
    int m_randomPick = 0;
    std::unique_ptr<BarcodeCamera> m_camera;
    std::unique_ptr<QSignalSpy> m_statusSpy;
};

void BarcodeCameraTest::init()
{
    // The settings file is shared by every test in the object, so clear() removes values that an
    // earlier test stored.
    m_settings = std::make_shared<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
    m_settings->clear();
    m_clock = std::make_shared<FakeClock>();
    m_randomCounts.clear();
    m_randomPick = 0;
    auto backend = std::make_unique<FakeCameraBackend>();
    backend->present = {front, usb};
    m_backend = backend.get();
    auto access = std::make_unique<FakeAccess>();
    m_access = access.get();
    auto finder = std::make_unique<FakeSmileFinder>();
    m_finder = finder.get();
    m_parts = {};
    m_parts.backend = std::move(backend);
    m_parts.access = std::move(access);
    // The finder now belongs to the SmileDetector, while m_finder still points at it so tests can
    // read its look count.
    m_parts.smileDetector = std::make_unique<SmileDetector>(std::move(finder));
    m_detector = m_parts.smileDetector.get();
    m_parts.clock = m_clock;
    m_parts.settings = m_settings;
    m_parts.randomIndex = [this](int count) {
        m_randomCounts.append(count);
        return m_randomPick;
    };
    // With launch at zero, the fake clock's elapsed time is the time since launch that smileAt
    // aims at.
    m_parts.launchTime = 0ns;
}

void BarcodeCameraTest::cleanup()
{
    // The spy is destroyed first so it never outlives the camera it watches.
    m_statusSpy.reset();
    m_camera.reset();
}

BarcodeCamera &BarcodeCameraTest::make()
{
    // m_parts is left moved-from here and is refilled by init() before the next test.
    m_camera = std::make_unique<BarcodeCamera>(std::move(m_parts));
    m_statusSpy = std::make_unique<QSignalSpy>(m_camera.get(), &BarcodeCamera::statusChanged);
    return *m_camera;
}

QList<Status> BarcodeCameraTest::statuses() const
{
    QList<Status> list;
    // Each recorded emission holds the signal's arguments, and the first argument is the new
    // status.
    for (const QList<QVariant> &arguments : *m_statusSpy)
        list.append(arguments.at(0).value<Status>());
    return list;
}

// Runs the work the camera queued (configuration, stops, deliveries).
void BarcodeCameraTest::settle()
{
    // Several passes let queued work that posts further work run to the end.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void BarcodeCameraTest::pushFrame(const QImage &picture)
{
    // The default 64x48 frame is plain grey (200) and holds no code.
    QImage blank(64, 48, QImage::Format_Grayscale8);
    blank.fill(200);
    // Y8 takes the single-byte default branch of videoFrame.
    m_backend->sink()->setVideoFrame(FrameFixtures::videoFrame(picture.isNull() ? blank : picture,
                                                               QVideoFrameFormat::Format_Y8));
}

void BarcodeCameraTest::smileAt(std::chrono::nanoseconds since)
{
    // Steps the clock so that it reads exactly `since`; a time earlier than the clock's current
    // reading would give a negative step.
    m_clock->advance(since - m_clock->elapsed());
    const int looks = m_finder->looks;
    pushFrame();
    // Waits for the detector's pending look, then checks that exactly one more look reached the
    // finder, so every smileAt proves the frame was examined.
    m_detector->finishLooks();
    QCOMPARE(m_finder->looks.load(), looks + 1);
    settle();
}

void BarcodeCameraTest::startRunsFirstCamera()
{
    BarcodeCamera &camera = make();
    QSignalSpy currentSpy(&camera, &BarcodeCamera::currentIDChanged);
    camera.start();
    QCOMPARE(camera.status(), Status::Starting);
    QVERIFY(m_backend->calls.isEmpty()); // start() returns before configuring
    settle();
    // Only two status changes appear even though the backend went through three steps.
    QCOMPARE(statuses(), (QList {Status::Starting, Status::Running}));
    QCOMPARE(m_backend->calls, (QStringList {"input cam-front", "output", "start"}));
    QCOMPARE(camera.currentID(), QString("cam-front"));
    QCOMPARE(currentSpy.count(), 1);
    QCOMPARE(camera.cameras(), (QList {front, usb}));
    // A camera picked automatically is not written to the settings.
    QVERIFY(!m_settings->contains(BarcodeCamera::cameraIDKey));
}

void BarcodeCameraTest::secondStartChangesNothing()
{
    BarcodeCamera &camera = make();
    camera.start();
    // A repeated start while starting, and again while running, adds no status change and no
    // backend call.
    camera.start();
    settle();
    camera.start();
    settle();
    QCOMPARE(statuses(), (QList {Status::Starting, Status::Running}));
    QCOMPARE(m_backend->calls, (QStringList {"input cam-front", "output", "start"}));
}

void BarcodeCameraTest::stopBeforePermissionAnswer_data()
{
    QTest::addColumn<bool>("granted");
    QTest::newRow("granted") << true;
    QTest::newRow("refused") << false;
}

void BarcodeCameraTest::stopBeforePermissionAnswer()
{
    QFETCH(bool, granted);
    m_access->current = CameraAccess::Status::NotDetermined;
    BarcodeCamera &camera = make();
    camera.start();
    QCOMPARE(camera.status(), Status::Starting);
    QCOMPARE(m_access->requests, 1);
    // The stop comes between the permission request and its answer. Whichever answer follows, the
    // camera ends Idle with at most a "stop" call, and a later start reflects that answer.
    camera.stop();
    m_access->answer(granted);
    settle();
    QCOMPARE(statuses(), (QList {Status::Starting, Status::Idle}));
    QVERIFY(m_backend->calls.isEmpty() || m_backend->calls == QStringList {"stop"});
    camera.start();
    settle();
    QCOMPARE(camera.status(), granted ? Status::Running : Status::Denied);
}

void BarcodeCameraTest::permissionRefused_data()
{
    QTest::addColumn<CameraAccess::Status>("access");
    QTest::newRow("denied") << CameraAccess::Status::Denied;
    QTest::newRow("restricted") << CameraAccess::Status::Restricted;
    QTest::newRow("refused when asked") << CameraAccess::Status::NotDetermined;
}

void BarcodeCameraTest::permissionRefused()
{
    QFETCH(CameraAccess::Status, access);
    m_access->current = access;
    BarcodeCamera &camera = make();
    camera.start();
    m_access->answer(false);
    settle();
    QCOMPARE(camera.status(), Status::Denied);
    camera.start();
    settle();
    QCOMPARE(camera.status(), Status::Denied);
    // The backend is never touched while access is refused, even on a second start.
    QVERIFY(m_backend->calls.isEmpty());
}

void BarcodeCameraTest::noCamera()
{
    m_backend->present.clear();
    BarcodeCamera &camera = make();
    camera.start();
    settle();
    QCOMPARE(statuses(), (QList {Status::Starting, Status::Unavailable}));
    QCOMPARE(camera.currentID(), std::nullopt);
    // A camera plugged in later is picked up by the next start().
    m_backend->plug(usb);
    camera.start();
    settle();
    QCOMPARE(camera.status(), Status::Running);
    QCOMPARE(camera.currentID(), QString("cam-usb"));
}

void BarcodeCameraTest::platformDefaultWhenNoneDiscovered()
{
    m_backend->present.clear();
    // When discovery finds nothing, the backend's platform default is used as the input.
    m_backend->platformDefault = usb;
    BarcodeCamera &camera = make();
    camera.start();
    settle();
    QCOMPARE(camera.status(), Status::Running);
    QCOMPARE(m_backend->input, QString("cam-usb"));
}

void BarcodeCameraTest::storedCameraMissing()
{
    m_settings->setValue(BarcodeCamera::cameraIDKey, "cam-gone");
    BarcodeCamera &camera = make();
    camera.start();
    settle();
    QCOMPARE(camera.currentID(), QString("cam-front"));
    // The camera falls back to the first one present but leaves the stored ID as it was.
    QCOMPARE(m_settings->value(BarcodeCamera::cameraIDKey).toString(), QString("cam-gone"));
}

void BarcodeCameraTest::selectBeforeStart()
{
    BarcodeCamera &camera = make();
    // Before start, selecting only stores the choice: there are no backend calls and no current ID
    // until start() runs.
    camera.selectCamera("cam-usb");
    settle();
    QCOMPARE(m_settings->value(BarcodeCamera::cameraIDKey).toString(), QString("cam-usb"));
    QVERIFY(m_backend->calls.isEmpty());
    QCOMPARE(camera.currentID(), std::nullopt);
    camera.start();
    settle();
    QCOMPARE(camera.currentID(), QString("cam-usb"));
    QCOMPARE(m_backend->input, QString("cam-usb"));
}

void BarcodeCameraTest::selectIgnoresUnknownAndCurrent()
{
    BarcodeCamera &camera = make();
    camera.start();
    settle();
    // An unknown ID and the camera already in use are both ignored, so nothing is stored and no
    // call is made.
    camera.selectCamera("cam-unknown");
    camera.selectCamera("cam-front");
    settle();
    QVERIFY(!m_settings->contains(BarcodeCamera::cameraIDKey));
    QCOMPARE(m_backend->calls, (QStringList {"input cam-front", "output", "start"}));

    camera.selectCamera("cam-usb");
    settle();
    QCOMPARE(m_settings->value(BarcodeCamera::cameraIDKey).toString(), QString("cam-usb"));
    QCOMPARE(camera.currentID(), QString("cam-usb"));
    // Switching while running sends only a new input and does not rerun the whole setup.
    QCOMPARE(m_backend->calls.last(), QString("input cam-usb"));
}

void BarcodeCameraTest::stopThenStart()
{
    BarcodeCamera &camera = make();
    camera.start();
    settle();
    m_backend->calls.clear();
    camera.stop();
    camera.start();
    QCOMPARE(camera.status(), Status::Starting);
    settle();
    QCOMPARE(m_backend->calls, (QStringList {"stop", "start"}));
    QCOMPARE(camera.status(), Status::Running);
}

void BarcodeCameraTest::configurationFailsAfterStop()
{
    // With the output step refused, start and then stop before settling. The failure still arrives
    // after the stop and is reported as a third status.
    m_backend->refuseOutput = true;
    BarcodeCamera &camera = make();
    camera.start();
    camera.stop();
    settle();
    QCOMPARE(statuses(), (QList {Status::Starting, Status::Idle, Status::Unavailable}));
    // Nothing was configured, so the next start tries the whole setup again.
    m_backend->refuseOutput = false;
    m_backend->calls.clear();
    camera.start();
    settle();
    QCOMPARE(m_backend->calls, (QStringList {"input cam-front", "output", "start"}));
    QCOMPARE(camera.status(), Status::Running);
}

void BarcodeCameraTest::platformFailureAfterRunning_data()
{
    QTest::addColumn<bool>("rechoose");
    QTest::newRow("start again") << false;
    // The failed camera is still the current one, checked in the menu.
    QTest::newRow("choose the checked camera again") << true;
}

void BarcodeCameraTest::platformFailureAfterRunning()
{
    QFETCH(bool, rechoose);
    BarcodeCamera &camera = make();
    camera.start();
    settle();
    // The simulated platform error changes the status at once, without settling, and the failed
    // camera stays current.
    m_backend->fail();
    QCOMPARE(camera.status(), Status::Unavailable);
    QCOMPARE(camera.currentID(), QString("cam-front"));
    m_backend->calls.clear();
    if (rechoose)
        camera.selectCamera("cam-front");
    else
        camera.start();
    settle();
    QCOMPARE(camera.status(), Status::Running);
    QCOMPARE(m_backend->calls, (QStringList {"input cam-front", "output", "start"}));
}

void BarcodeCameraTest::deliveryOrder()
{
    BarcodeCamera &camera = make();
    QStringList isbns;
    QStringList others;
    camera.onISBN = [&](const QString &isbn) { isbns << isbn; };
    camera.onOtherBarcode = [&](const QString &payload) { others << payload; };
    // deliver() takes ISBNs and other payloads together. When any ISBN is present, every ISBN goes
    // out and the others are dropped; otherwise only the first other payload is delivered, so
    // {"X", "Y"} gives just "X".
    camera.deliver({{"9780306406157", "9791032305690"}, {"X"}});
    QCOMPARE(isbns, (QStringList {"9780306406157", "9791032305690"}));
    QVERIFY(others.isEmpty());
    camera.deliver({{}, {"X", "Y"}});
    QCOMPARE(others, QStringList {"X"});
}

void BarcodeCameraTest::framesReachCallbacks()
{
    BarcodeCamera &camera = make();
    QStringList isbns;
    QStringList others;
    camera.onISBN = [&](const QString &isbn) { isbns << isbn; };
    camera.onOtherBarcode = [&](const QString &payload) { others << payload; };
    camera.start();
    settle();
    // Both codes are readable in the 960x480 frame (a 480-pixel share each), yet only the ISBN
    // arrives. QTRY is needed because decoding finishes asynchronously.
    pushFrame(FrameFixtures::letterboxed(
        {FrameFixtures::ean13("9780306406157"), FrameFixtures::qrCode("hello")}, QSize(960, 480)));
    QTRY_COMPARE(isbns, QStringList {"9780306406157"});
    pushFrame(FrameFixtures::letterboxed({FrameFixtures::qrCode("hello")}, QSize(640, 480)));
    QTRY_COMPARE(others, QStringList {"hello"});
    QCOMPARE(isbns.size(), 1);
}

void BarcodeCameraTest::pluggedCameraAppears()
{
    m_backend->present = {front};
    BarcodeCamera &camera = make();
    // The first refresh sets the known list, a second refresh with the same devices emits nothing,
    // and plugging in a device emits camerasChanged once, synchronously.
    camera.refreshCameras();
    QSignalSpy spy(&camera, &BarcodeCamera::camerasChanged);
    camera.refreshCameras();
    QCOMPARE(spy.count(), 0);
    m_backend->plug(usb);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(camera.cameras(), (QList {front, usb}));
}

void BarcodeCameraTest::failedSwitchRestoresPrevious()
{
    BarcodeCamera &camera = make();
    camera.start();
    settle();
    // Listing a camera as broken makes the switch to it fail, and the camera goes back to the
    // previous input and keeps running.
    m_backend->broken = {"cam-usb"};
    camera.selectCamera("cam-usb");
    settle();
    QCOMPARE(m_backend->input, QString("cam-front"));
    QCOMPARE(camera.currentID(), QString("cam-front"));
    QCOMPARE(camera.status(), Status::Running);
    // Choosing it again tries again.
    m_backend->broken.clear();
    camera.selectCamera("cam-usb");
    settle();
    QCOMPARE(camera.currentID(), QString("cam-usb"));
}

void BarcodeCameraTest::failedSwitchWithoutRestore()
{
    BarcodeCamera &camera = make();
    camera.start();
    settle();
    // When the previous camera is broken as well, nothing can be restored, so the camera is
    // Unavailable with no current ID.
    m_backend->broken = {"cam-usb", "cam-front"};
    camera.selectCamera("cam-usb");
    settle();
    QCOMPARE(camera.status(), Status::Unavailable);
    QCOMPARE(camera.currentID(), std::nullopt);
    // Re-choosing the camera in the menu tries again and runs it.
    m_backend->broken.clear();
    camera.selectCamera("cam-usb");
    settle();
    QCOMPARE(camera.status(), Status::Running);
    QCOMPARE(camera.currentID(), QString("cam-usb"));
}

void BarcodeCameraTest::noSmileLookInQuietStart()
{
    BarcodeCamera &camera = make();
    QStringList isbns;
    camera.onISBN = [&](const QString &isbn) { isbns << isbn; };
    // At 9 s after launch a frame is decoded, yet no smile look is made.
    m_clock->advance(9s);
    pushFrame(FrameFixtures::letterboxed({FrameFixtures::ean13("9780306406157")}, QSize(640, 480)));
    QTRY_COMPARE(isbns, QStringList {"9780306406157"});
    m_detector->finishLooks();
    QCOMPARE(m_finder->looks.load(), 0);
    QCOMPARE(camera.smiling(), false);
}

void BarcodeCameraTest::greetingSchedule()
{
    BarcodeCamera &camera = make();
    QSignalSpy greetingSpy(&camera, &BarcodeCamera::greetingChanged);
    m_randomPick = 3; // "Nice smile!"

    // The first smile at 10 s shows "Hello!" without drawing a random pick, and emits nothing
    // because that greeting was already held.
    smileAt(10s);
    QVERIFY(camera.smiling());
    QCOMPARE(camera.greeting(), QString("Hello!"));
    QCOMPARE(greetingSpy.count(), 0); // "Hello!" was already held
    QVERIFY(m_randomCounts.isEmpty());

    smileAt(12s); // on screen: nothing changes
    QCOMPARE(camera.greeting(), QString("Hello!"));
    // 12 s plus 3 s gives 15 s, five seconds after the smile at 10 s began.
    m_clock->advance(3s);
    QVERIFY(!camera.smiling()); // gone after 5 s

    smileAt(16s); // second of the pair, 6 s after the first began
    QVERIFY(camera.smiling());
    QCOMPARE(camera.greeting(), QString("Nice smile!"));
    QCOMPARE(greetingSpy.count(), 1);

    smileAt(36s); // 20 s after the second: the pair's pause holds
    QVERIFY(!camera.smiling());

    smileAt(66s); // 50 s after the second began
    QVERIFY(camera.smiling());
    QCOMPARE(camera.greeting(), QString("Nice smile!"));
    QCOMPARE(greetingSpy.count(), 1); // the same pick notifies nobody

    // 66 s plus 5 s gives 71 s, when the smile has ended.
    m_clock->advance(5s);
    QVERIFY(!camera.smiling());
    smileAt(72s); // second of the new pair
    QVERIFY(camera.smiling());
    // 72 s plus 5 s gives 77 s; the smile offered at 78 s then comes only 6 s after the second of
    // the pair.
    m_clock->advance(5s);
    smileAt(78s); // too soon after the second of the pair
    QVERIFY(!camera.smiling());
}

void BarcodeCameraTest::greetingCandidates_data()
{
    QTest::addColumn<int>("books");
    QTest::addColumn<int>("candidates");
    QTest::newRow("99 books") << 99 << 5;
    QTest::newRow("100 books") << 100 << 6;
}

void BarcodeCameraTest::greetingCandidates()
{
    QFETCH(int, books);
    QFETCH(int, candidates);
    BarcodeCamera &camera = make();
    // The scanned-book count is supplied through this hook, and it decides how many greetings may
    // be drawn.
    camera.totalScanned = [books] { return books; };
    smileAt(10s);
    m_clock->advance(6s);
    // The last index picks the final candidate, which only exists once 100 books have been
    // reached.
    m_randomPick = candidates - 1;
    smileAt(16s);
    // The hook was called exactly once, at the second smile, with the number of candidates.
    QCOMPARE(m_randomCounts, QList {candidates});
    QCOMPARE(camera.greeting(),
             books >= 100 ? QString("Thanks for using Varnelo!") : QString(":)"));
}

void BarcodeCameraTest::qtBackendWithoutCamera()
{
    // The test expects no camera at all, so it is skipped on a machine that has /dev/video* nodes.
    if (!QDir("/dev").entryList({"video*"}, QDir::System).isEmpty())
        QSKIP("this machine has video devices");
    m_parts.backend = std::make_unique<QtCameraBackend>();
    // Pointing access at the empty temporary folder makes it report Authorized, so start() reaches
    // the real backend.
    m_parts.access = std::make_unique<VideoDeviceAccess>(m_dir.path());
    BarcodeCamera &camera = make();
    camera.start();
    // The Qt backend reports asynchronously, so the status is polled for up to 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(camera.status(), Status::Unavailable, 10000);
    QCOMPARE(camera.cameras(), QList<CameraDevice> {});
    camera.stop();
}

void BarcodeCameraTest::videoDeviceAccess()
{
    QTemporaryDir devices;
    VideoDeviceAccess access(devices.path());
    QCOMPARE(access.status(), CameraAccess::Status::Authorized); // no video devices
    // A device node that cannot be opened for reading and writing (a folder
    // stands in for one: not even root may open it so).
    QVERIFY(QDir(devices.path()).mkdir("video0"));
    QCOMPARE(access.status(), CameraAccess::Status::Denied);
    bool answer = true;
    // The answer is checked with no event processing in between, so a refusal is delivered from
    // inside request().
    access.request([&](bool granted) { answer = granted; });
    QVERIFY(!answer);
    QFile openable(devices.filePath("video1"));
    QVERIFY(openable.open(QIODevice::WriteOnly));
    openable.close();
    // One openable node is enough for Authorized, even though video0 still cannot be opened.
    QCOMPARE(access.status(), CameraAccess::Status::Authorized);
}

QTEST_MAIN(BarcodeCameraTest)
#include "tst_barcodecamera.moc"
