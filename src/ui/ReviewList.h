#pragma once

#include "ExportPreview.h"
#include "RowListView.h"

#include <QTimer>
#include <QUuid>

#include <memory>

class ReviewRowDelegate;
struct ScannedBook;

// The review screen's list: every row of the scan session in list order,
// drawn by its state, with multiple selection. It follows the session's
// changes row by row, so the selection of the other rows stays. Rows are
// painted, not built of widgets: its cost follows the rows in view. A press
// on a value's text selects the row like a press anywhere else on it, and a
// drag from there selects that text, for Ctrl+C.
class ReviewList : public RowListView
{
    Q_OBJECT

public:
    explicit ReviewList(ScanSession &session, QWidget *parent = nullptr);
    ~ReviewList() override;

    // The row's rectangle in the viewport.
    QRect rowRect(const QUuid &id) const;
    QWidget *rowChild(const QUuid &) const override { return nullptr; }
    // The one accessible text of a row, combining what it shows.
    static QString accessibleText(const ScannedBook &book);
    // The values a row's menu offers to copy: those its preview shows.
    static QList<ExportPreview::Row> copyableValues(const ScannedBook &book);
    static QString failedHint();

    // Builds the context menu of a row: "Edit…", "Remove", then a "Copy"
    // item per value shown; the caller owns it.
    QMenu *rowMenu(const QUuid &id, QWidget *parent) override;
    // The text the mouse selected in a value, while there is one.
    QString selectedValueText() const;

public slots:
    // The Delete command: asks the screen to remove the selected rows.
    void removeSelection() override;

signals:
    // "Remove" in the context menu of one row.
    void removeRequested(const QUuid &id);
    void deleteRequested();
    void selectedIdsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void forgetRow(const QUuid &id) override;
    void forgetRows() override;

private:
    // A left press on a value's text, which selected its row and may
    // become a drag over the text.
    struct ValuePress;

    RowDrawing drawingOf(const QModelIndex &index) const;
    void rowChanged(const QModelIndex &index);
    void clickRow(QMouseEvent *press);
    void dropValueSelection();
    void updateValueSelection(const QPoint &position);
    void copySelection() const;
    void spinnerTick();

    ReviewRowDelegate *m_delegate;
    std::unique_ptr<ValuePress> m_valuePress;
    QTimer m_spinnerTimer;
    int m_spinnerStep = 0;
    bool m_spinnerShown = false;
};
