#pragma once

struct QMetaObject;

// Qt gives a plain widget shown as a window the role of a client area, a
// "filler" on the accessibility bus, which a screen reader does not present
// as a window. The application's own windows that are neither main windows
// nor dialogs (help, about, settings) read as frames instead: each class
// registers itself from its constructor, and its widgets read as frames
// while they are windows.
namespace TopLevelAccessible {

void install(const QMetaObject &windowClass);

} // namespace TopLevelAccessible
