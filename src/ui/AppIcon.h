#pragma once

#include <QIcon>
#include <QPixmap>

// The application's icon, drawn from the project's own SVG in the resources:
// the window icon, and the picture of the about window and first-use sheet.
namespace AppIcon {

// Painted afresh at every size and screen scale.
QIcon icon();
// One square picture of side device-independent pixels at the screen scale.
QPixmap pixmap(int side, qreal devicePixelRatio);

} // namespace AppIcon
