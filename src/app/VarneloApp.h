#pragma once

#include "BuildSettings.h"
#include "MainWindow.h"

#include "model/AchievementTracker.h"
#include "model/ScanSession.h"
#include "ui/MotionPreference.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class AboutView;
class HelpView;
class SettingsView;

// The application: the one scan session of the process, its main windows
// (any number, all on that session), the single-instance help, about and
// settings windows, and the commands of the menus.
class VarneloApp : public QObject
{
    Q_OBJECT

public:
    // What the application runs on; tests put fakes in.
    struct Services
    {
        std::unique_ptr<AchievementTracker> achievements;
        BookLookupService *lookupService = nullptr;
        ContactEmail *contact = nullptr;
        Announcer *announcer = nullptr;
        std::unique_ptr<MotionPreference> motion;
        std::shared_ptr<Clock> clock;
        std::function<BarcodeCamera::Parts()> cameraParts;
        std::function<std::unique_ptr<ExportService::FileChooser>(QWidget *)> fileChooser;

        // The tracker on the scan log, the shared lookup service, the shared
        // contact address, the accessibility announcer, the desktop's motion
        // setting, the system clock, the real camera and file dialogs.
        static Services platform();
    };

    VarneloApp(Services services, BuildSettings build, QObject *parent = nullptr);
    ~VarneloApp() override;

    ScanSession &session() { return m_session; }
    QList<MainWindow *> mainWindows() const;

    MainWindow *openMainWindow();
    // Each opens its window, or raises it when it is open.
    HelpView *showHelp();
    AboutView *showAbout();
    SettingsView *showSettings();
    void openPrivacyPolicy();
    void reportIssue();
    // Closes every window, then ends the event loop.
    void quit();

private:
    WindowContext windowContext();
    MainWindow::Commands commands();
    template<typename View, typename Make>
    View *raise(QPointer<View> &window, Make make);

    Services m_services;
    BuildSettings m_build;
    ScanSession m_session;
    QList<QPointer<MainWindow>> m_mainWindows;
    QPointer<HelpView> m_help;
    QPointer<AboutView> m_about;
    QPointer<SettingsView> m_settings;
};
