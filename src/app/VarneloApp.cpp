/*
 * Owns the one scan session that every main window shares, along with the services it was built
 * from, and opens main windows and single help, about and settings windows on request. platform()
 * supplies the desktop services, and the constructor builds the session from them. Each main
 * window gets a WindowContext on that session and Commands lambdas that capture this, so the
 * destructor deletes windows before the session. Help, about and settings are each held in a
 * QPointer and reused while open.
 */
#include "VarneloApp.h"

#include "lookup/ContactEmail.h"
#include "lookup/OpenLibraryBookLookupService.h"
#include "model/Announcer.h"
#include "ui/AboutView.h"
#include "ui/AppIcon.h"
#include "ui/DesktopMotionPreference.h"
#include "ui/HelpView.h"
#include "ui/SettingsView.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>

namespace {

// Ctrl+W closes a small window, and Escape too where nothing is typed.
void addCloseKeys(QWidget *window, bool escapeToo)
{
    // Parented to the window, so the action is deleted with it; added to the window, so its keys
    // act anywhere in that window.
    auto *close = new QAction(window);
    QList<QKeySequence> keys {QKeySequence(Qt::CTRL | Qt::Key_W)};
    if (escapeToo)
        keys << QKeySequence(Qt::Key_Escape);
    close->setShortcuts(keys);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}

} // namespace

VarneloApp::Services VarneloApp::Services::platform()
{
    Services services;
    services.achievements = AchievementTracker::makeDefault();
    // Lookup, contact and announcer are pointers to shared instances; the constructor and
    // windowContext() dereference them, so none may be null.
    services.lookupService = &OpenLibraryBookLookupService::shared();
    services.contact = &ContactEmail::shared();
    services.announcer = &defaultAnnouncer();
    services.motion = std::make_unique<DesktopMotionPreference>();
    services.clock = std::make_shared<SystemClock>();
    // Camera parts and file choosers are factories rather than objects, so each use gets its own;
    // the chooser is made for the window passed in.
    services.cameraParts = [] { return BarcodeCamera::platformParts(); };
    services.fileChooser = [](QWidget *window) {
        return std::make_unique<ExportService::DialogFileChooser>(window);
    };
    return services;
}

VarneloApp::VarneloApp(Services services, BuildSettings build, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_build(std::move(build))
    // No store: the list lasts one run.
    , m_session(std::nullopt, m_services.achievements.get(), *m_services.lookupService,
                *m_services.announcer, m_services.clock.get())
{ }

// A QPointer whose window has already closed gives null, and deleting null does nothing.
VarneloApp::~VarneloApp()
{
    // Windows go before the session and services they are built on.
    for (const QPointer<MainWindow> &window : m_mainWindows)
        delete window.data();
    delete m_help.data();
    delete m_about.data();
    delete m_settings.data();
}

// Closed windows leave null pointers in the list; these are skipped.
QList<MainWindow *> VarneloApp::mainWindows() const
{
    QList<MainWindow *> open;
    for (const QPointer<MainWindow> &window : m_mainWindows)
        if (window)
            open << window.data();
    return open;
}

WindowContext VarneloApp::windowContext()
{
    return WindowContext {
        m_session,        *m_services.contact,    *m_services.announcer, *m_services.motion,
        m_services.clock, m_services.cameraParts, m_services.fileChooser};
}

MainWindow::Commands VarneloApp::commands()
{
    // Order must match the fields of Commands: newWindow, settings, quit, help, privacyPolicy,
    // reportIssue, about.
    return {
        [this] { openMainWindow(); }, [this] { showSettings(); },      [this] { quit(); },
        [this] { showHelp(); },       [this] { openPrivacyPolicy(); }, [this] { reportIssue(); },
        [this] { showAbout(); }};
}

MainWindow *VarneloApp::openMainWindow()
{
    // Drops the pointers that closed windows left null, so the list holds only live windows.
    m_mainWindows.removeAll(nullptr);
    auto *window = new MainWindow(windowContext(), commands());
    m_mainWindows << window;
    window->show();
    return window;
}

// Makes the window only when the pointer is null. WA_DeleteOnClose destroys it on close and clears
// the QPointer, so the next call makes a new one. An open window is shown and brought to the
// front.
template<typename View, typename Make>
View *VarneloApp::raise(QPointer<View> &window, Make make)
{
    if (!window) {
        window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowIcon(AppIcon::icon());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

HelpView *VarneloApp::showHelp()
{
    return raise(m_help, [] {
        auto *help = new HelpView;
        help->setWindowTitle(tr("Varnelo Help"));
        help->resize(620, 560);
        addCloseKeys(help, true);
        return help;
    });
}

AboutView *VarneloApp::showAbout()
{
    return raise(m_about, [this] {
        auto *about = new AboutView(
            m_session, AboutView::Bundle {m_build.version, m_build.build, m_build.copyright});
        about->setWindowTitle(tr("About Varnelo"));
        addCloseKeys(about, true);
        return about;
    });
}

SettingsView *VarneloApp::showSettings()
{
    return raise(m_settings, [this] {
        auto *settings =
            new SettingsView(*m_services.contact, {m_build.tipRecipient, m_build.paymentSite});
        settings->setWindowTitle(tr("Settings"));
        // Only Ctrl+W here, so Escape goes to the settings widgets.
        addCloseKeys(settings, false);
        return settings;
    });
}

void VarneloApp::openPrivacyPolicy()
{
    QDesktopServices::openUrl(m_build.privacyPolicy);
}

void VarneloApp::reportIssue()
{
    QDesktopServices::openUrl(m_build.issueTracker);
}

void VarneloApp::quit()
{
    // Windows are closed first, so they get their close events, before the event loop is told to
    // stop.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}
