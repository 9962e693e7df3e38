#pragma once

#include "export/FileChooser.h"

// Passes the requests on to another chooser and, once the user has chosen a
// file, shows the busy cursor until it goes away: reading and writing a large
// workbook follows the choice at once on the main thread.
class BusyCursorChooser final : public ExportService::FileChooser
{
public:
    explicit BusyCursorChooser(ExportService::FileChooser &chooser)
        : m_chooser(chooser)
    { }
    ~BusyCursorChooser() override;
    BusyCursorChooser(const BusyCursorChooser &) = delete;
    BusyCursorChooser &operator=(const BusyCursorChooser &) = delete;

    std::optional<QString> chooseNewFile(const ExportService::SaveRequest &request) override;
    std::optional<QString> chooseExistingFile(const ExportService::OpenRequest &request) override;

    bool busy() const { return m_busy; }

private:
    std::optional<QString> chosen(std::optional<QString> path);

    ExportService::FileChooser &m_chooser;
    bool m_busy = false;
};
