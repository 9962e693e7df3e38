#include "BuildSettings.h"
#include "VarneloApp.h"
#include "camera/AllocatorTuning.h"
#include "model/StringTable.h"
#include "ui/AppIcon.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    tuneAllocatorForFrameReading();
    QApplication app(argc, argv);
    const BuildSettings build = BuildSettings::current();
    QApplication::setOrganizationName(QStringLiteral("Varnelo"));
    QApplication::setApplicationName(QStringLiteral("Varnelo"));
    QApplication::setApplicationVersion(build.version);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Varnelo"));
    // Ties the windows to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.varnelo.Varnelo"));
    QApplication::setWindowIcon(AppIcon::icon());
    installStringTable();

    VarneloApp varnelo(VarneloApp::Services::platform(), build);
    varnelo.openMainWindow();
    return app.exec();
}
