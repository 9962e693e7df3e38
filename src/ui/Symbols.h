#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The application's symbols, painted by us: no icon theme or SVG image
// plugin is guaranteed on a Linux desktop. Each fills the given square.
namespace Symbols {

enum class Symbol {
    // A filled disc with a cross cut out of it: the clear button of fields.
    xmarkCircleFill,
    // A filled triangle with an exclamation mark cut out: a failed lookup.
    exclamationmarkTriangleFill,
    // A ring with a plus inside: adds a row.
    plusCircle,
    // A chevron pointing left: goes back.
    chevronLeft,
    // A video camera seen from the side: the camera menu.
    video,
    // A check mark: the camera in use.
    checkmark,
    // A closed book seen from the front: the icon of list rows.
    bookClosedFill,
    // A chevron pointing right: "Next".
    chevronRight,
    // A filled disc with an exclamation mark cut out of it: error lines.
    exclamationmarkCircleFill,
    // A scalloped badge with two ribbons hanging below: a new rank.
    rosette,
};

void paint(QPainter &painter, Symbol symbol, const QRectF &square, const QColor &color);
// The symbol as an icon, painted afresh at every size and screen scale.
QIcon icon(Symbol symbol, const QColor &color);

} // namespace Symbols
