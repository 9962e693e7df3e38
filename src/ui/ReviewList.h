#pragma once

#include "ExportPreview.h"
#include "RowListAccessible.h"

#include <QListView>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <optional>

class BookListModel;
class QLabel;
class QMenu;
class ReviewRowDelegate;
class ScanSession;
struct ScannedBook;

// The review screen's list: every row of the scan session in list order,
// drawn by its state, with multiple selection. It follows the session's
// changes row by row, so the selection of the other rows stays. Rows are
// painted, not built of widgets: its cost follows the rows in view. A drag
// over a value's text selects that text, for Ctrl+C; a click there selects
// the row like a click anywhere else on it.
class ReviewList : public QListView, public RowList
{
    Q_OBJECT

public:
    explicit ReviewList(ScanSession &session, QWidget *parent = nullptr);
    ~ReviewList() override;

    BookListModel *bookModel() const { return m_model; }
    QSet<QUuid> selectedIds() const;
    void selectIds(const QSet<QUuid> &ids);
    QUuid idOf(const QModelIndex &index) const;
    // The row's rectangle in the viewport.
    QRect rowRect(const QUuid &id) const;
    // The text shown over the list while it is empty.
    QLabel *emptyText() const override { return m_empty; }

    int rowCount() const override;
    QUuid idAt(int row) const override;
    int rowOf(const QUuid &id) const override;
    QWidget *rowChild(const QUuid &) const override { return nullptr; }
    void editRow(const QUuid &id) override { emit editRequested(id); }
    // The one accessible text of a row, combining what it shows.
    static QString accessibleText(const ScannedBook &book);
    // The values a row's menu offers to copy: those its preview shows.
    static QList<ExportPreview::Row> copyableValues(const ScannedBook &book);
    static QString failedHint();

    // Builds the context menu of a row: "Edit…", "Remove", then a "Copy"
    // item per value shown; the caller owns it.
    QMenu *rowMenu(const QUuid &id, QWidget *parent);
    // A right press or the menu key on a row: the row becomes current, and
    // the selection is kept when the row is in it, else the row alone.
    void prepareRowMenu(const QModelIndex &index);
    // The text the mouse selected in a value, while there is one.
    QString selectedValueText() const;

public slots:
    // The Delete command: asks the screen to remove the selected rows.
    void removeSelection();

signals:
    void editRequested(const QUuid &id);
    // "Remove" in the context menu of one row.
    void removeRequested(const QUuid &id);
    void deleteRequested();
    void selectedIdsChanged();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // A left press on a value's text, held back until it becomes a drag
    // (text selection) or a click (handed to the item view).
    struct ValuePress;

    RowDrawing drawingOf(const QModelIndex &index) const;
    void rowChanged(const QModelIndex &index);
    void keepSelectionAcrossReset();
    void restoreSelectionAfterReset();
    void dropValueSelection();
    void updateValueSelection(const QPoint &position);
    void copySelection() const;
    void updateEmptyText();
    void spinnerTick();

    ScanSession &m_session;
    BookListModel *m_model;
    ReviewRowDelegate *m_delegate;
    QLabel *m_empty;
    std::unique_ptr<ValuePress> m_valuePress;
    // What a reset of the rows (a removal of many runs) keeps.
    QSet<QUuid> m_keptSelection;
    std::optional<QUuid> m_keptCurrent;
    bool m_removalOnly = false;
    QTimer m_spinnerTimer;
    int m_spinnerStep = 0;
    bool m_spinnerShown = false;
};
