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

// Hands every request on to a chooser that the test keeps, for code that
// makes and owns its own chooser.
class ForwardingFileChooser final : public ExportService::FileChooser
{
public:
    explicit ForwardingFileChooser(ExportService::FileChooser &target)
        : m_target(target)
    { }

    std::optional<QString> chooseNewFile(const ExportService::SaveRequest &request) override
    {
        return m_target.chooseNewFile(request);
    }
    std::optional<QString> chooseExistingFile(const ExportService::OpenRequest &request) override
    {
        return m_target.chooseExistingFile(request);
    }

private:
    ExportService::FileChooser &m_target;
};
