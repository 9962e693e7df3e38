#pragma once

#include "ReviewState.h"
#include "WindowContext.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class BookEditForm;
class QLabel;
class QMenu;
class QPushButton;
class ReviewList;

// The main window's second screen: every scanned book as it will be
// exported, corrections by hand, removal, and the export of the found books
// (all, or the selected ones) to a new file or into an existing CSV file or
// workbook. Its state lives for one visit: the main window makes a new one
// each time it shows the screen.
class ReviewView : public QWidget
{
    Q_OBJECT

public:
    // The two ways an export can go.
    enum class Destination { newFile, existingFile };

    explicit ReviewView(const WindowContext &context, QWidget *parent = nullptr);

    // The Export menu's first level, in order.
    static const QList<ExportService::Format> &primaryFormats();

    const ReviewState &state() const { return m_state; }

    ReviewList *list() const { return m_list; }
    QLabel *countLabel() const { return m_count; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *exportButton() const { return m_export; }
    // The remove-exported dialog while it is up.
    QMessageBox *removeExportedDialog() const { return m_removeDialog; }
    // The edit sheet this screen opened, while it is open.
    BookEditForm *editSheet() const;

public slots:
    void runExport(ReviewView::Destination destination, ExportService::Format format);
    void removeSelected();
    void remove(const QUuid &id);
    void removeExported();
    void done();
    void edit(const QUuid &id);

signals:
    // "Back", and after "Done".
    void backRequested();

private:
    QWidget *makeBottomBar();
    QMenu *makeExportMenu(QWidget *parent);
    void addFormat(QMenu *menu, ExportService::Format format);
    void askToRemoveExported();
    void refresh();

    WindowContext m_context;
    ReviewState m_state;
    ReviewList *m_list = nullptr;
    QPushButton *m_back = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_done = nullptr;
    QPushButton *m_export = nullptr;
    QPointer<QMessageBox> m_removeDialog;
    QPointer<BookEditForm> m_editSheet;
};
