#pragma once

#include <QAccessibleWidget>

// Decoration that a screen reader should never meet: a picture beside its
// own text, a dimming backdrop, confetti. Qt puts every child widget on the
// accessibility tree, named or not; a widget marked here is left out of its
// parent's children there, and its own children (a card on a backdrop) take
// its place.
namespace Decoration {

// Mark a widget as it is made, before its parent first shows: Qt keeps the
// accessibility interface it made first for each widget.
void mark(QWidget *widget);
bool isMarked(const QWidget *widget);

// The interface of a widget that holds decoration, or lies inside it: its
// children with decoration left out, and the nearest ancestor that is no
// decoration as its parent. Marking installs a factory that makes it, as a
// window, a dialog or a plain container, for every widget with a marked child; a
// widget inside decoration with an interface of its own kind uses it too.
class Accessible : public QAccessibleWidget
{
public:
    Accessible(QWidget *widget, QAccessible::Role role);

    QAccessibleInterface *parent() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
};

} // namespace Decoration
