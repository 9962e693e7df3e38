#pragma once

#include "ExportPreview.h"
#include "RowListAccessible.h"

#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QUuid>

class QLabel;
class QMenu;
class ScanSession;
struct ScannedBook;

// The review screen's list: every row of the scan session in list order,
// drawn by its state, with multiple selection. It follows the session's
// changes row by row, so the selection of the other rows stays.
class ReviewList : public QListWidget, public RowList
{
    Q_OBJECT

public:
    explicit ReviewList(ScanSession &session, QWidget *parent = nullptr);

    QSet<QUuid> selectedIds() const;
    void selectIds(const QSet<QUuid> &ids);
    QUuid idOf(const QListWidgetItem *item) const;
    // The text shown over the list while it is empty.
    QLabel *emptyText() const override { return m_empty; }

    int rowCount() const override { return count(); }
    QUuid idAt(int row) const override { return idOf(item(row)); }
    int rowOf(const QUuid &id) const override;
    QWidget *rowChild(const QUuid &) const override { return nullptr; }
    void editRow(const QUuid &id) override { emit editRequested(id); }
    // The one accessible text of a row, combining what it shows.
    static QString accessibleText(const ScannedBook &book);
    // The values a row's menu offers to copy: those its preview shows.
    static QList<ExportPreview::Row> copyableValues(const ScannedBook &book);

    // Builds the context menu of a row: "Edit…", "Remove", then a "Copy"
    // item per value shown; the caller owns it.
    QMenu *rowMenu(const QUuid &id, QWidget *parent);
    // A right press or the menu key on a row: the row becomes current, and
    // the selection is kept when the row is in it, else the row alone.
    void prepareRowMenu(QListWidgetItem *item);
    // The value whose text the mouse selected last, while it has a selection.
    QLabel *selectedValue() const;

public slots:
    // The Delete command: asks the screen to remove the selected rows.
    void removeSelection();

signals:
    void editRequested(const QUuid &id);
    // "Remove" in the context menu of one row.
    void removeRequested(const QUuid &id);
    void deleteRequested();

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
    void insertRow(int row);
    void setRow(int row);
    void rebuild();
    void fitRowHeights();
    void copySelection() const;
    QLabel *valueAt(const QPoint &position) const;
    void sendToValue(QLabel *value, QMouseEvent *event);
    void dropValueSelection();
    void updateEmptyText();

    ScanSession &m_session;
    QLabel *m_empty;
    // The value a press started on, until the button is released.
    QPointer<QLabel> m_pressedValue;
    QPointer<QLabel> m_selectedValue;
};
