#pragma once

// Whether the machine has a font that draws Japanese in place of the
// interface's font, for the tests that measure the taller line it brings.

#include "ui/RowDrawing.h"
#include "ui/Style.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

namespace JapaneseFont {

constexpr const char *missing =
    "No font here draws Japanese in place of the primary font (Debian: fonts-noto-cjk), so "
    "there is no taller fallback line to measure";

// Whether a font other than the layout's own drew some of its glyphs.
inline bool drawnWithFallback(const QTextLayout &layout, const QFont &font)
{
    const QString primary = QRawFont::fromFont(font).familyName();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return std::any_of(runs.cbegin(), runs.cend(),
                       [&](const QGlyphRun &run) { return run.rawFont().familyName() != primary; });
}

inline bool drawnWithFallback()
{
    const QFont font = Style::callout();
    QTextLayout layout(QStringLiteral(u"速読法"), font);
    RowDrawing::layOut(layout, 1000);
    return drawnWithFallback(layout, font);
}

} // namespace JapaneseFont
