/*
 * Starts the process: it tunes the allocator before Qt or any frame-reading thread exists, sets
 * the organization and application names that a default QSettings takes, installs the string
 * table, then shows a placeholder window until the event loop ends.
 */
#include "camera/AllocatorTuning.h"
#include "model/StringTable.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    tuneAllocatorForFrameReading();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Varnelo"));
    QApplication::setApplicationName(QStringLiteral("Varnelo"));
    QApplication::setApplicationVersion(QStringLiteral(VARNELO_VERSION));
    installStringTable();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Varnelo"));
    auto *label =
        new QLabel(QCoreApplication::translate("Varnelo", "The scanning screen comes later."));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    window.setCentralWidget(label);
    window.resize(720, 480);
    window.show();
    return app.exec();
}
