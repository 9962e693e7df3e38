#pragma once

#include "RowFocus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>

// What the mouse and the keyboard do to the rows of a list whose rows may
// hold a widget of their own (a "Retry" button), for any item view as View;
// a list of books derives from it rather than keeping rules of its own.
//
// The item view sends every press on such a row, and every change of the
// current row, to edit(), which gives the row's widget the focus and returns
// before any selection: a click on the row's text selected nothing, and the
// arrows left the list for the next row's widget, which then passed them on
// from widget to widget over the rows without one. Here a row's widget never
// takes the focus from the item view: the mouse and the keys move and select
// through every row, and the list keeps the focus.
//
// A row's widget is reached by Tab: only the current row's widget takes the
// focus, right after the list in the Tab order, so a widget has the focus
// only while its row is current and Tab never moves the current row. The
// current row has its widget wherever it lies, so that Tab reaches it. A widget
// that the focus is moved to is scrolled into view with its row, as the
// arrows bring the current row; one the focus comes back to (a menu closed)
// stays where the user scrolled it. On a focused widget the keys that move
// through the rows take the focus back to the list and move from the current
// row; the keys the widget leaves unused (Delete, a letter) act on no row,
// and the Menu key opens the menu of the widget's own row. A focused widget
// that goes or stops being the current row's hands the focus back to the
// list.
template<class View>
class RowPressList : public View
{
public:
    using View::View;
    // The item view's public edit(index) stays reachable beside the override.
    using View::edit;

protected:
    // The row whose widget this is; invalid for any other widget.
    virtual QModelIndex rowOfWidget(const QWidget *widget) const = 0;

    bool edit(const QModelIndex &index, QAbstractItemView::EditTrigger trigger,
              QEvent *event) override
    {
        if (this->indexWidget(index))
            return false;
        return View::edit(index, trigger, event);
    }

    // To call after a row's widget is set: it takes the focus only while its
    // row is current.
    void updateRowWidgets()
    {
        QWidget *current = this->indexWidget(this->currentIndex());
        const auto widgets =
            this->viewport()->template findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *widget : widgets) {
            if (widget == current)
                continue;
            const bool focused = holdsFocus(widget);
            widget->setFocusPolicy(Qt::NoFocus);
            if (focused)
                this->setFocus(Qt::OtherFocusReason);
        }
        if (current) {
            current->setFocusPolicy(Qt::TabFocus);
            QWidget::setTabOrder(this, current);
        }
    }

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        View::currentChanged(current, previous);
        updateRowWidgets();
    }

    // The item view filters the events of every row's widget.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget || widget->parentWidget() != this->viewport())
            return View::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress
            && movesThroughRows(*static_cast<QKeyEvent *>(event))) {
            this->setFocus(Qt::OtherFocusReason);
            // Sent on to the list, which hands what it leaves unused to its
            // parents; the button's own parents must not get it once more.
            QCoreApplication::sendEvent(this, event);
            event->accept();
            return true;
        }
        // Its row is current already. The item view would make it current
        // anew, as if chosen: that row alone selected, and Shift's range
        // starting there. The focus coming back to it (a menu closed, the
        // window activated) leaves the rows where the user scrolled them.
        if (event->type() == QEvent::FocusIn) {
            const QModelIndex row = rowOfWidget(widget);
            if (row.isValid() && RowFocus::movedTo(static_cast<QFocusEvent *>(event)->reason()))
                this->scrollTo(row);
            return false;
        }
        // Hidden as its row is removed: the focus would go on to the next
        // control in the window.
        if (event->type() == QEvent::Hide && holdsFocus(widget) && this->isVisible())
            this->setFocus(Qt::OtherFocusReason);
        return View::eventFilter(object, event);
    }

    // The Menu key on a row's focused widget: the menu is that row's, which
    // becomes current for it.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (event->reason() != QContextMenuEvent::Mouse) {
            const QModelIndex row = rowOfWidget(QApplication::focusWidget());
            if (row.isValid() && row != this->currentIndex())
                this->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
        }
        View::contextMenuEvent(event);
    }

    // A key that a row's focused widget left unused comes up through the
    // viewport; it is not the list's.
    void keyPressEvent(QKeyEvent *event) override
    {
        const QWidget *focus = QApplication::focusWidget();
        if (focus && this->viewport()->isAncestorOf(focus)) {
            event->ignore();
            return;
        }
        View::keyPressEvent(event);
    }

private:
    // Also while its window is not active.
    static bool holdsFocus(const QWidget *widget)
    {
        return widget->window()->focusWidget() == widget;
    }

    static bool movesThroughRows(const QKeyEvent &event)
    {
        switch (event.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
        }
    }
};
