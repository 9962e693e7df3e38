#pragma once

#include "RowListAccessible.h"

#include <QListWidget>
#include <QSet>
#include <QUuid>

class QLabel;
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
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void insertRow(int row);
    void setRow(int row);
    void rebuild();
    void fitRowHeights();
    void copySelection() const;
    void updateEmptyText();

    ScanSession &m_session;
    QLabel *m_empty;
};
