#pragma once

#include "RowListAccessible.h"

#include <QListView>
#include <QSet>
#include <QUuid>

#include <optional>

class BookListModel;
class QLabel;
class QMenu;
class ScanSession;

// A list of the scan session's books, one row per book, with multiple
// selection, as both the scanning and the review screens show it. What a
// press, a right press, the menu key and Delete do to the rows is the same in
// both and kept here: the right button only opens the row's menu (keeping the
// selection when the row is in it, else selecting the row alone), Delete
// removes the selection. A removal of many runs of rows, which the model
// makes a reset, keeps the selection and the current row of the rows that
// stay.
class RowListView : public QListView, public RowList
{
    Q_OBJECT

public:
    // The model shows the session and becomes the list's; emptyText is shown
    // over the list while it has no rows.
    RowListView(ScanSession &session, BookListModel *model, const QString &emptyText,
                QWidget *parent = nullptr);

    BookListModel *bookModel() const { return m_model; }
    QSet<QUuid> selectedIds() const;
    void selectIds(const QSet<QUuid> &ids);
    QUuid idOf(const QModelIndex &index) const;
    // A right press or the menu key on a row: the row becomes current, and
    // the selection is kept when the row is in it, else the row alone.
    void prepareRowMenu(const QModelIndex &index);
    // Builds the context menu of a row; the caller owns it.
    virtual QMenu *rowMenu(const QUuid &id, QWidget *parent) = 0;

    QLabel *emptyText() const override { return m_emptyText; }
    int rowCount() const override;
    QUuid idAt(int row) const override;
    int rowOf(const QUuid &id) const override;
    void editRow(const QUuid &id) override { emit editRequested(id); }

public slots:
    // The Delete command.
    virtual void removeSelection() = 0;

signals:
    void editRequested(const QUuid &id);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

    // The per-row caches of a delegate: a row that a reset took out, and
    // every row when the reset brought a new list.
    virtual void forgetRow(const QUuid &) { }
    virtual void forgetRows() { }
    // The application's fonts or style changed: every height kept for a row
    // is stale. By default the rows are forgotten and laid out again.
    virtual void fontsChanged();
    void updateEmptyText();

    ScanSession &m_session;
    BookListModel *const m_model;

private:
    QPoint keyboardMenuPosition(const QModelIndex &index, QSize menu) const;
    void keepSelectionAcrossReset();
    void restoreSelectionAfterReset();

    QLabel *m_emptyText;
    // What a reset of the rows (a removal of many runs) keeps.
    QSet<QUuid> m_keptSelection;
    std::optional<QUuid> m_keptCurrent;
    bool m_removalOnly = false;
};
