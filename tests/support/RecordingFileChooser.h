#pragma once

#include "export/FileChooser.h"

#include <QList>

#include <optional>

// Stands in for the file dialogs: answers every request with `answer`
// (absent: the user cancelled) and keeps what it was asked.
class RecordingFileChooser : public ExportService::FileChooser
{
public:
    explicit RecordingFileChooser(std::optional<QString> answer = std::nullopt)
        : answer(std::move(answer))
    { }

    std::optional<QString> chooseNewFile(const ExportService::SaveRequest &request) override
    {
        saveRequests.append(request);
        return answer;
    }
    std::optional<QString> chooseExistingFile(const ExportService::OpenRequest &request) override
    {
        openRequests.append(request);
        return answer;
    }

    std::optional<QString> answer;
    QList<ExportService::SaveRequest> saveRequests;
    QList<ExportService::OpenRequest> openRequests;
};
