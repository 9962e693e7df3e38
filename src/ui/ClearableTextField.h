#pragma once

#include <QLineEdit>

class QAction;

// The one-line text field of the application's forms: a clear control at
// its end shows exactly while the field has keyboard focus and holds text.
// Return emits submitted() and nothing else: it neither reaches a dialog's
// default button nor a window-wide shortcut.
class ClearableTextField : public QLineEdit
{
    Q_OBJECT

public:
    // The title shows as the placeholder and is the field's accessible name.
    explicit ClearableTextField(const QString &title, QWidget *parent = nullptr);

    QAction *clearAction() const { return m_clear; }
    // Empties the text and keeps (or puts back) the keyboard focus here.
    void clearAndKeepFocus();

signals:
    // Return or Enter was pressed in the field.
    void submitted();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateClearVisibility();

    QAction *m_clear;
};
