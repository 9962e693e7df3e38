/*
 * Qt dialog implementation of FileChooser. Each request becomes a modal QFileDialog over the
 * parent, set up for either save or open. runModally reduces the dialog's result to one path or
 * nothing.
 */
#include "FileChooser.h"

#include <QFileDialog>

namespace ExportService {

namespace {

std::optional<QString> runModally(QFileDialog &dialog)
{
    // Rejection, an empty selection or an empty first path all give nullopt. Only the first
    // selected path is ever used.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

} // namespace

QString nameFilter(const FileType &type, bool upperCaseToo)
{
    QStringList patterns;
    for (const QString &extension : type.extensions) {
        patterns.append(QStringLiteral("*.") + extension);
        // The upper-case pattern is added only when it differs, so "*.csv" also gets "*.CSV", but
        // an extension without letters appears once.
        if (upperCaseToo && extension.toUpper() != extension)
            patterns.append(QStringLiteral("*.") + extension.toUpper());
    }
    return QStringLiteral("%1 (%2)").arg(type.description, patterns.join(QLatin1Char(' ')));
}

std::optional<QString> DialogFileChooser::chooseNewFile(const SaveRequest &request)
{
    // m_parent is a QPointer, so if the parent widget has been destroyed the dialog gets a null
    // parent and opens without one.
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter(request.type, false));
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.proposedName);
    return runModally(dialog);
}

std::optional<QString> DialogFileChooser::chooseExistingFile(const OpenRequest &request)
{
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(nameFilter(request.type, true));
    dialog.setWindowTitle(request.message);
    dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    return runModally(dialog);
}

} // namespace ExportService
