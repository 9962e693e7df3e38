#include "TopLevelAccessible.h"

#include "Decoration.h"

#include <QSet>
#include <QWidget>

namespace {

QSet<QString> &windowClasses()
{
    static QSet<QString> classes;
    return classes;
}

QAccessibleInterface *windowFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() || !windowClasses().contains(className))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Decoration-aware: whichever factory Qt asks first, a window of ours
    // leaves its decoration off the tree.
    return widget->isWindow() ? new Decoration::Accessible(widget, QAccessible::Window) : nullptr;
}

} // namespace

void TopLevelAccessible::install(const QMetaObject &windowClass)
{
    static const bool installed = (QAccessible::installFactory(windowFactory), true);
    Q_UNUSED(installed);
    windowClasses().insert(QString::fromLatin1(windowClass.className()));
}
