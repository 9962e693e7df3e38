#pragma once

#include "RowListView.h"
#include "RowPressList.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <utility>

class Announcer;
class BookRowDelegate;
class MotionPreference;
class QPushButton;
class QVariantAnimation;

// The list of scanned books on the scanning screen: rows follow the session
// live; a failed row has its "Retry" button, and a click elsewhere on the
// row selects it as any row, as the keys move through every row; the current
// row's "Retry" follows the list in the Tab order; double click, the context
// menu and the accessible "Edit" action ask to edit a book; the Delete key
// removes the selection. A book scanned again is selected alone, brought to
// the middle and announced, and deselected when its highlight ends unless
// the user changed the selection meanwhile.
class BookListView : public RowPressList<RowListView>
{
    Q_OBJECT

public:
    BookListView(ScanSession &session, Announcer &announcer, MotionPreference &motion,
                 QWidget *parent = nullptr);

    // The "Retry" button of a failed row, if the row has one: failed rows
    // near the view and the current row have one.
    QPushButton *retryButton(const QUuid &id) const;
    // The context menu's "Remove" on a row: the whole selection when the row
    // is part of it, else the row alone.
    void removeFromRow(const QUuid &id);
    // "Edit…" and "Remove".
    QMenu *rowMenu(const QUuid &id, QWidget *parent) override;

    QWidget *rowChild(const QUuid &id) const override;

public slots:
    // Removes every selected book; nothing when nothing is selected.
    void removeSelection() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex &parent, int first, int last) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void fontsChanged() override;
    QModelIndex rowOfWidget(const QWidget *widget) const override;

private:
    using Base = RowPressList<RowListView>;

    void flashingChanged();
    void flashCountsChanged();
    void rowChanged(int row);
    void fitRow(int row);
    void fitRows();
    void followViewportWidth();
    bool isTall(int row) const;
    bool isFailed(int row) const;
    std::pair<int, int> rowsNearView() const;
    void syncRetryButtons();
    void addRetryButton(int row);
    void resetRows();
    void updateSpinner();
    qreal iconLift(const QUuid &id) const;

    Announcer &m_announcer;
    MotionPreference &m_motion;
    BookRowDelegate *m_delegate;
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
