/*
 * Makes the word-wrapped labels used across the forms and windows and sets the colour they draw
 * their text in.
 */
#include "TextLabel.h"

#include "Style.h"

#include <QLabel>

namespace TextLabel {

QLabel *wrapped(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text shows the string exactly as given, so markup in it is never interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

void setColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // Only WindowText changes, which is the role a label outside a list view draws with.
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

void setSecondary(QWidget *widget)
{
    setColor(widget, Style::secondary(widget->palette()));
}

} // namespace TextLabel
