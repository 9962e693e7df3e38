/*
 * Sets up the field with its trailing clear action and routes Return: the shortcut-override step
 * claims the key so no shortcut fires on it, and the key press then emits submitted() instead of
 * reaching the base class. The clear action's visibility is recomputed on every text change and on
 * every focus change.
 */
#include "ClearableTextField.h"

#include "ReturnKey.h"
#include "Style.h"
#include "Symbols.h"

#include <QAction>
#include <QKeyEvent>

ClearableTextField::ClearableTextField(const QString &title, QWidget *parent)
    : QLineEdit(parent)
    , m_clear(new QAction(this))
{
    setPlaceholderText(title);
    setAccessibleName(title);
    m_clear->setText(tr("Clear"));
    m_clear->setToolTip(tr("Clear"));
    // The icon's colour is taken from the palette once, at construction.
    m_clear->setIcon(Symbols::icon(Symbols::Symbol::xmarkCircleFill, Style::secondary(palette())));
    addAction(m_clear, QLineEdit::TrailingPosition);
    connect(m_clear, &QAction::triggered, this, &ClearableTextField::clearAndKeepFocus);
    connect(this, &QLineEdit::textChanged, this, &ClearableTextField::updateClearVisibility);
    updateClearVisibility();
}

void ClearableTextField::clearAndKeepFocus()
{
    clear();
    // Focus is set again so typing continues in the field right after a clear.
    setFocus(Qt::OtherFocusReason);
}

bool ClearableTextField::event(QEvent *event)
{
    // Claim Return before shortcuts see it, so a window-wide shortcut on
    // Return cannot take it from the field.
    if (event->type() == QEvent::ShortcutOverride
        && ReturnKey::isReturn(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void ClearableTextField::keyPressEvent(QKeyEvent *event)
{
    if (ReturnKey::isReturn(*event)) {
        // Accepted here, so a dialog's default button is not pressed too.
        event->accept();
        emit submitted();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ClearableTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // A focus change leaves the text as it is, so the visibility has to be recomputed here as well
    // as on text changes.
    updateClearVisibility();
}

void ClearableTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    updateClearVisibility();
}

void ClearableTextField::updateClearVisibility()
{
    m_clear->setVisible(hasFocus() && !text().isEmpty());
}
