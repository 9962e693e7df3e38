#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The labels of the forms and windows: plain text (never guessed as rich
// text), wrapping to the width they are given.
namespace TextLabel {

QLabel *wrapped(const QString &text, const QFont &font, QWidget *parent);
// The colour a widget draws its text in.
void setColor(QWidget *widget, const QColor &color);
// The palette's secondary text colour.
void setSecondary(QWidget *widget);

} // namespace TextLabel
