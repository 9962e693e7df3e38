#pragma once

class QAbstractButton;
class QKeyEvent;
class QWidget;

// Return as Linux desktops take it in a form: it presses the focused button
// or link; with the focus elsewhere (on a label, or a control that leaves
// Return alone) it presses the form's default button while that is enabled.
// Enter on the keypad is Return. A field that takes Return itself (a
// ClearableTextField submits) keeps it, so nothing is pressed twice.
namespace ReturnKey {

// Return or keypad Enter, with no modifier but Shift and the keypad's own.
bool isReturn(const QKeyEvent &event);

// The button Return presses while focus has the keyboard focus: the focused
// push button or link itself, else the default button while it is enabled
// and not hidden; nothing when neither.
QAbstractButton *target(QWidget *focus, QAbstractButton *defaultButton);

// Makes Return within scope (a form's window) follow the rule above. Only
// key presses that the focused control leaves alone reach scope, so a
// window-wide Return shortcut must not be used beside it: it would take
// Return from a focused button first.
void install(QWidget *scope, QAbstractButton *defaultButton);

} // namespace ReturnKey
