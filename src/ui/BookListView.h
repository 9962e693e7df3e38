#pragma once

#include "RowListAccessible.h"
#include "RowPressList.h"

#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <utility>

class Announcer;
class BookListModel;
class BookRowDelegate;
class MotionPreference;
class QLabel;
class QPushButton;
class QVariantAnimation;
class ScanSession;

// The list of scanned books on the scanning screen: rows follow the session
// live; a failed row has its "Retry" button, and a click elsewhere on the
// row selects it as any row; double click, the context menu and the
// accessible "Edit" action ask to edit a book; the Delete key removes the
// selection. A book scanned again is selected alone, brought to the middle
// and announced, and deselected when its highlight ends unless the user
// changed the selection meanwhile.
class BookListView : public RowPressList<QListView>, public RowList
{
    Q_OBJECT

public:
    BookListView(ScanSession &session, Announcer &announcer, MotionPreference &motion,
                 QWidget *parent = nullptr);

    BookListModel *bookModel() const { return m_model; }
    QSet<QUuid> selectedIds() const;
    // The "Retry" button of a failed row, if the row has one: failed rows
    // near the view have one.
    QPushButton *retryButton(const QUuid &id) const;
    // The context menu's "Remove" on a row: the whole selection when the row
    // is part of it, else the row alone.
    void removeFromRow(const QUuid &id);
    // A right press or the menu key on a row: the row becomes current, and
    // the selection is kept when the row is in it, else the row alone.
    void prepareRowMenu(const QModelIndex &index);
    // Builds the context menu of a row; the caller owns it.
    QMenu *rowMenu(const QUuid &id, QWidget *parent);
    // The text shown over the list while it is empty.
    QLabel *emptyText() const override;

    int rowCount() const override;
    QUuid idAt(int row) const override;
    int rowOf(const QUuid &id) const override;
    QWidget *rowChild(const QUuid &id) const override;
    void editRow(const QUuid &id) override;

public slots:
    // Removes every selected book; nothing when nothing is selected.
    void removeSelection();

signals:
    void editRequested(const QUuid &id);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void focusInEvent(QFocusEvent *event) override;
    void rowsInserted(const QModelIndex &parent, int first, int last) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) override;

private:
    using Base = RowPressList<QListView>;

    void flashingChanged();
    void flashCountsChanged();
    void rowChanged(int row);
    void fitRow(int row);
    void fitRows();
    void refitRows();
    void followViewportWidth();
    bool isTall(int row) const;
    bool isFailed(int row) const;
    std::pair<int, int> rowsNearView() const;
    void syncRetryButtons();
    void addRetryButton(int row);
    void resetRows();
    void updateEmptyText();
    void updateSpinner();
    qreal iconLift(const QUuid &id) const;

    ScanSession &m_session;
    Announcer &m_announcer;
    MotionPreference &m_motion;
    BookListModel *m_model;
    BookRowDelegate *m_delegate;
    QLabel *m_emptyText;
    std::optional<QUuid> m_flashing;
    // Rows being looked up, for the spinner's timer.
    QSet<QUuid> m_looking;
    QTimer m_spinnerTimer;
    int m_spinnerStep = 0;
    QHash<QUuid, std::int64_t> m_bouncedCounts;
    QHash<QUuid, QVariantAnimation *> m_bounces;
    // The rows that have a "Retry" button.
    QHash<QUuid, QPersistentModelIndex> m_retryRows;
};
