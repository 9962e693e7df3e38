/*
 * Tests DesktopMotionPreference, which decides whether motion should be reduced either from the
 * desktop portal's `enable-animations` setting or from the `AnimationDurationFactor` entry in the
 * `[KDE]` group of a kdeglobals file. The data-driven tests feed the two static parsers directly,
 * with -1 standing for "no answer". The live tests build the object on a connection that cannot
 * reach a portal, so it must follow the file. They also build it on a session bus that serves a
 * fake portal, so it must read that portal and react to `settingChanged`. Every rewrite keeps the
 * file's size and modification time, so a change must be noticed without either of them differing.
 */
#include "ui/DesktopMotionPreference.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The file closes when `file` goes out of scope, so the bytes are on disk before the caller
    // reads the path.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// New contents of the same size as the old, at the old modification time, as
// a rewrite within the same instant leaves them; `replace` writes a new file
// and renames it over the old, as KDE does.
void rewrite(const QString &path, const QByteArray &bytes, bool replace)
{
    // Taken before writing so it can be put back, which makes the rewritten file look unchanged by
    // its timestamp.
    const QDateTime modified = QFileInfo(path).lastModified();
    if (replace) {
        // `commit` renames the temporary file over `path`, so the path now names a new file rather
        // than the same one with new contents.
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        QVERIFY(file.commit());
    } else {
        writeFile(path, bytes);
    }
    // A fresh handle on the final file, which is the renamed one when `replace` is set.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Names a connection that is never opened, so it is not connected and no portal can answer through
// it.
const QDBusConnection noBus(QStringLiteral("varnelo-no-bus"));

} // namespace

// The portal's Settings interface as a desktop offers it.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Reported as the value of `enable-animations`; false means the desktop wants motion reduced.
    QVariant animations = true;

public slots:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group == QLatin1String("org.gnome.desktop.interface")
            && key == QLatin1String("enable-animations"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
        // Any other group or key gets an empty string, which is not a boolean.
        return QDBusVariant(QString());
    }
};

class TestDesktopMotionPreference : public QObject
{
    Q_OBJECT

private slots:
    void portalValue_data()
    {
        QTest::addColumn<QVariant>("value");
        // 1 means reduce motion, 0 means keep it, and -1 means the parser gave no answer.
        QTest::addColumn<int>("reduce"); // -1 absent
        const auto wrapped = [](const QVariant &v) { return QVariant::fromValue(QDBusVariant(v)); };
        QTest::newRow("off") << QVariant(false) << 1;
        QTest::newRow("on") << QVariant(true) << 0;
        // Nested variants are unwrapped all the way down before the boolean is read; false
        // animations still means reduce.
        QTest::newRow("wrapped twice") << wrapped(wrapped(false)) << 1;
        // A string that merely reads "false" is not a boolean, so it gives no answer.
        QTest::newRow("text") << wrapped(QStringLiteral("false")) << -1;
        QTest::newRow("nothing") << QVariant() << -1;
    }

    void portalValue()
    {
        QFETCH(QVariant, value);
        QFETCH(int, reduce);
        const std::optional<bool> got = DesktopMotionPreference::fromPortalValue(value);
        QCOMPARE(got.has_value() ? int(*got) : -1, reduce);
    }

    void kdeGlobals_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("reduce");
        // A factor of 0 turns animations off, so motion is reduced; 0.5 only shortens them.
        QTest::newRow("zero") << QByteArray("[KDE]\nAnimationDurationFactor=0\n") << 1;
        QTest::newRow("half") << QByteArray("[KDE]\nAnimationDurationFactor=0.5\n") << 0;
        QTest::newRow("other group") << QByteArray("[General]\nAnimationDurationFactor=0\n") << -1;
        QTest::newRow("garbage") << QByteArray("\x01\x02[KDE\n=\n") << -1;
        QTest::newRow("spaced, CRLF")
            << QByteArray("[KDE]\r\n AnimationDurationFactor = 0 \r\n") << 1;
        // `[$i]` option markers on the group and on the key are ignored, so the entry still
        // counts.
        QTest::newRow("options") << QByteArray("[KDE][$i]\nAnimationDurationFactor[$i]=0\n") << 1;
        // The `[KDE]` group may appear more than once; here the later 0 overrides the earlier 1,
        // and the `[General]` entry between them is not read.
        QTest::newRow("last entry counts")
            << QByteArray("[KDE]\nAnimationDurationFactor=1\n[General]\nAnimationDurationFactor=1\n"
                          "[KDE]\nAnimationDurationFactor=0\n")
            << 1;
        QTest::newRow("comment") << QByteArray("[KDE]\n#AnimationDurationFactor=0\n") << -1;
        // A nested group, a localised key and a commented line are each not the plain `[KDE]`
        // entry.
        QTest::newRow("subgroup") << QByteArray("[KDE][Sub]\nAnimationDurationFactor=0\n") << -1;
        QTest::newRow("localised") << QByteArray("[KDE]\nAnimationDurationFactor[de]=0\n") << -1;
        // An unparsable factor counts as present but not zero, so motion is not reduced.
        QTest::newRow("not a number") << QByteArray("[KDE]\nAnimationDurationFactor=none\n") << 0;
        // `2 << 20` is 2 MiB of blank lines before the group; a file this large gives no answer
        // even though it holds a valid entry.
        QTest::newRow("far too large")
            << QByteArray(2 << 20, '\n') + "[KDE]\nAnimationDurationFactor=0\n"
            << -1;
    }

    void kdeGlobals()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, reduce);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kdeglobals"));
        writeFile(path, contents);
        const std::optional<bool> got = DesktopMotionPreference::fromKdeGlobals(path);
        QCOMPARE(got.has_value() ? int(*got) : -1, reduce);
        // A path with no file behind it gives no answer rather than a default.
        QVERIFY(!DesktopMotionPreference::fromKdeGlobals(dir.filePath(QStringLiteral("none"))));
    }

    void withoutPortalFollowsKdeGlobals_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("rewritten") << false;
        QTest::newRow("replaced") << true;
    }

    void withoutPortalFollowsKdeGlobals()
    {
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kdeglobals"));
        writeFile(path, "[KDE]\nAnimationDurationFactor=0\n");
        DesktopMotionPreference motion(noBus, path);
        QVERIFY(motion.reduceMotion());
        // Created after the first read, so only the two rewrites below are counted.
        QSignalSpy changed(&motion, &MotionPreference::reduceMotionChanged);
        rewrite(path, "[KDE]\nAnimationDurationFactor=1\n", replace);
        // Polls the event loop until the change is noticed; the same size and the restored
        // timestamp mean it cannot be seen from those alone.
        QTRY_VERIFY(!motion.reduceMotion());
        // Still followed after the change.
        rewrite(path, "[KDE]\nAnimationDurationFactor=0\n", replace);
        QTRY_VERIFY(motion.reduceMotion());
        // Exactly one signal for each change, with none repeated while waiting.
        QCOMPARE(changed.count(), 2);
    }

    void readsAndFollowsThePortal()
    {
        // Needs a session bus of its own (the test runs under dbus-run-session).
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // The portal on a connection of its own, as another process would be.
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        // Kept on the stack, so it must outlive the registration, which lasts until the connection
        // is dropped at the end.
        FakePortal portal;
        portal.animations = false;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        QTemporaryDir dir;
        DesktopMotionPreference motion(QDBusConnection::sessionBus(),
                                       dir.filePath(QStringLiteral("kdeglobals")));
        // The first read may finish later, so this waits for the fake's false to arrive as reduce.
        QTRY_VERIFY(motion.reduceMotion());
        // What the portal's SettingChanged signal delivers.
        motion.settingChanged(QStringLiteral("org.gnome.desktop.a11y"),
                              QStringLiteral("enable-animations"), QDBusVariant(true));
        // A setting from another group is ignored, so the value read at start stays.
        QVERIFY(motion.reduceMotion());
        // Only the interface group's key is followed; true animations turn the reduction off.
        motion.settingChanged(QStringLiteral("org.gnome.desktop.interface"),
                              QStringLiteral("enable-animations"), QDBusVariant(true));
        QVERIFY(!motion.reduceMotion());
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }
};

QTEST_MAIN(TestDesktopMotionPreference)
#include "tst_desktopmotionpreference.moc"
