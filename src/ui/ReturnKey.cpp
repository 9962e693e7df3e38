#include "ReturnKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// Presses the target of a Return that the focused control left alone. A
// focused push button outside a dialog, or a tool button used as a link,
// ignores Return; a dialog would then press its default button instead.
class ReturnFilter : public QObject
{
public:
    ReturnFilter(QWidget *scope, QAbstractButton *defaultButton)
        : QObject(scope)
        , m_scope(scope)
        , m_default(defaultButton)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_scope || event->type() != QEvent::KeyPress
            || !ReturnKey::isReturn(*static_cast<QKeyEvent *>(event)))
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (!focus || (focus != m_scope && !m_scope->isAncestorOf(focus)))
            return false;
        if (QAbstractButton *button = ReturnKey::target(focus, m_default))
            button->click();
        event->accept();
        return true;
    }

private:
    QWidget *m_scope;
    QPointer<QAbstractButton> m_default;
};

} // namespace

bool ReturnKey::isReturn(const QKeyEvent &event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        && !(event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
}

QAbstractButton *ReturnKey::target(QWidget *focus, QAbstractButton *defaultButton)
{
    const bool pressable = qobject_cast<QPushButton *>(focus) || qobject_cast<QToolButton *>(focus);
    if (pressable && focus->isEnabled())
        return static_cast<QAbstractButton *>(focus);
    if (defaultButton && defaultButton->isEnabled() && !defaultButton->isHidden())
        return defaultButton;
    return nullptr;
}

void ReturnKey::install(QWidget *scope, QAbstractButton *defaultButton)
{
    scope->installEventFilter(new ReturnFilter(scope, defaultButton));
}
