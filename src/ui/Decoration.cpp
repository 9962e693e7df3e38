#include "Decoration.h"

#include <QApplication>
#include <QDialog>
#include <QFocusFrame>
#include <QMenu>

namespace {

const char *const markProperty = "varneloDecoration";

// The child widgets Qt itself lists, with decoration replaced by its own
// children; hidden decoration takes them with it (a withdrawn backdrop, its
// card).
void collectChildren(const QWidget *widget, QWidgetList &children)
{
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || qobject_cast<QFocusFrame *>(child)
            || qobject_cast<QMenu *>(child))
            continue;
        if (Decoration::isMarked(child)) {
            if (!child->isHidden())
                collectChildren(child, children);
        } else {
            children.append(child);
        }
    }
}

QWidgetList childrenOf(const QWidget *widget)
{
    QWidgetList children;
    collectChildren(widget, children);
    return children;
}

bool holdsDecoration(const QWidget *widget)
{
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && Decoration::isMarked(child))
            return true;
    }
    return false;
}

// The role Qt gives the widget itself: a dialog stays a dialog.
QAccessible::Role roleOf(const QWidget *widget)
{
    if (!widget->isWindow())
        return QAccessible::Client;
    return qobject_cast<const QDialog *>(widget) ? QAccessible::Dialog : QAccessible::Window;
}

// Asked first with the widget's own class, so it stands in for Qt's plain
// container and for a window of ours alike.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType()
        || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (!holdsDecoration(widget))
        return nullptr;
    return new Decoration::Accessible(widget, roleOf(widget));
}

} // namespace

namespace Decoration {

void mark(QWidget *widget)
{
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
    widget->setProperty(markProperty, true);
    widget->setFocusPolicy(Qt::NoFocus);
}

bool isMarked(const QWidget *widget)
{
    return widget->property(markProperty).toBool();
}

Accessible::Accessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{ }

QAccessibleInterface *Accessible::parent() const
{
    QWidget *ancestor = widget()->isWindow() ? nullptr : widget()->parentWidget();
    while (ancestor && isMarked(ancestor) && !ancestor->isWindow())
        ancestor = ancestor->parentWidget();
    if (!ancestor)
        return QAccessible::queryAccessibleInterface(qApp);
    return QAccessible::queryAccessibleInterface(ancestor);
}

int Accessible::childCount() const
{
    return int(childrenOf(widget()).size());
}

QAccessibleInterface *Accessible::child(int index) const
{
    const QWidgetList children = childrenOf(widget());
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int Accessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    return int(childrenOf(widget()).indexOf(qobject_cast<QWidget *>(child->object())));
}

} // namespace Decoration
