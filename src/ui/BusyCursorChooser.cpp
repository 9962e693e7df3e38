/*
 * Forwards both kinds of file request to the wrapped chooser; the first path actually chosen
 * pushes the wait cursor once, and the destructor pops it.
 */
#include "BusyCursorChooser.h"

#include <QGuiApplication>

BusyCursorChooser::~BusyCursorChooser()
{
    if (m_busy)
        QGuiApplication::restoreOverrideCursor();
}

std::optional<QString> BusyCursorChooser::chooseNewFile(const ExportService::SaveRequest &request)
{
    return chosen(m_chooser.chooseNewFile(request));
}

std::optional<QString>
BusyCursorChooser::chooseExistingFile(const ExportService::OpenRequest &request)
{
    return chosen(m_chooser.chooseExistingFile(request));
}

std::optional<QString> BusyCursorChooser::chosen(std::optional<QString> path)
{
    // A cancelled dialog leaves the cursor as it is, and the flag keeps this to one push to match
    // the single restore.
    if (path && !m_busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_busy = true;
    }
    return path;
}
