#pragma once

// A new interface font as a desktop gives it, for the tests of views that
// measure their rows from the application's fonts.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QTest>

namespace DesktopFont {

// The two ways a desktop changes the font: the application font itself, or a
// theme, which sets it without a font event before the style change it sends.
inline void addChanges()
{
    QTest::addColumn<bool>("theme");
    QTest::newRow("application font") << false;
    QTest::newRow("theme") << true;
}

// Gives the application the font, by a theme when theme is true; widget is
// the one the theme's change is sent to.
inline void set(const QFont &font, bool theme, QWidget *widget)
{
    if (!theme) {
        QApplication::setFont(font);
        return;
    }
    QGuiApplication::setFont(font);
    QEvent change(QEvent::ThemeChange);
    QCoreApplication::sendEvent(widget, &change);
}

} // namespace DesktopFont
