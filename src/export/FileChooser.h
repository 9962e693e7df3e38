#pragma once

#include "export/ExportFormat.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace ExportService {

// What the save dialog is asked for: a new file of one type.
struct SaveRequest
{
    QString proposedName;
    FileType type;
    // Added to a typed name that has no extension.
    QString defaultSuffix;
};

// What the open dialog is asked for: one existing file of one type.
struct OpenRequest
{
    QString message;
    QString acceptLabel;
    FileType type;
};

// The save and open dialogs of the export flows. Absent means the user
// cancelled or the dialog gave no file.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    virtual std::optional<QString> chooseNewFile(const SaveRequest &request) = 0;
    virtual std::optional<QString> chooseExistingFile(const OpenRequest &request) = 0;
};

// The file-name filter of a dialog, e.g. "CSV document (*.csv)"; with
// `upperCaseToo` it also matches "LIST.CSV".
QString nameFilter(const FileType &type, bool upperCaseToo);

// Modal QFileDialogs over `parent`.
class DialogFileChooser : public FileChooser
{
public:
    explicit DialogFileChooser(QWidget *parent = nullptr)
        : m_parent(parent)
    { }

    std::optional<QString> chooseNewFile(const SaveRequest &request) override;
    std::optional<QString> chooseExistingFile(const OpenRequest &request) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace ExportService
