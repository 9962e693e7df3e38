#pragma once

#include <QAccessible>
#include <QLabel>
#include <QWidget>

// Every object a screen reader can reach below a widget, walking the
// accessibility tree from the widget's interface down.
inline QObjectList accessibleTree(QWidget *widget)
{
    QObjectList found;
    QList<QAccessibleInterface *> pending {QAccessible::queryAccessibleInterface(widget)};
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeLast();
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            found << child->object();
            pending << child;
        }
    }
    return found;
}

// The labels below a widget that show a picture of the given side.
inline QList<QLabel *> pictures(QWidget *widget, int side)
{
    QList<QLabel *> found;
    for (QLabel *label : widget->findChildren<QLabel *>())
        if (label->pixmap().deviceIndependentSize().toSize() == QSize(side, side))
            found << label;
    return found;
}
