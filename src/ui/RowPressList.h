#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>

// What the mouse and the keyboard focus do to the selection of a list whose
// rows may hold a widget of their own (a "Retry" button), for any item view
// as View; a list of books derives from it rather than keeping rules of its
// own.
//
// The item view sends every press, release and double click on such a row,
// and every change of the current row, to edit(), which gives the row's
// widget the focus and returns before any selection: a click on the row's
// text selected nothing and took the focus from the list. Here the mouse
// selects as on any row (a plain click that row alone, Ctrl toggles, Shift a
// range) and the list keeps the focus; only a click on the widget itself
// reaches it. The keys still move the focus into a row.
//
// The focus moving into a row's widget (by Tab, or on to the next row's
// button after a removal) makes that row current and leaves the selection as
// it is.
template<class View>
class RowPressList : public View
{
public:
    using View::View;
    // The item view's public edit(index) stays reachable beside the override.
    using View::edit;

protected:
    bool edit(const QModelIndex &index, QAbstractItemView::EditTrigger trigger,
              QEvent *event) override
    {
        if (m_mouse && this->indexWidget(index))
            return false;
        return View::edit(index, trigger, event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QScopedValueRollback mouse(m_mouse, true);
        View::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QScopedValueRollback mouse(m_mouse, true);
        View::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QScopedValueRollback mouse(m_mouse, true);
        View::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const QScopedValueRollback mouse(m_mouse, true);
        View::mouseDoubleClickEvent(event);
    }

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override
    {
        const QWidget *focus = QApplication::focusWidget();
        if (!event && focus && this->viewport()->isAncestorOf(focus))
            return QItemSelectionModel::NoUpdate;
        return View::selectionCommand(index, event);
    }

private:
    // True while a mouse event is being handled.
    bool m_mouse = false;
};
