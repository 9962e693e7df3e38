#pragma once

#include "camera/FrameLuma.h"

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace zbar {
struct zbar_image_scanner_s;
}

// ZBar set to EAN-13 alone: no add-ons, no ISBN re-labelling, no other
// symbology. One scanner per thread.
class ZBarScanner
{
public:
    struct Symbol
    {
        QString text;
        int quality = 0;
        // The mean of the points where its scan lines crossed it.
        QPointF centre;
    };

    // Scan lines along every xDensity-th column and yDensity-th row; 0 turns
    // that direction off.
    ZBarScanner(int xDensity, int yDensity);
    ~ZBarScanner();
    ZBarScanner(const ZBarScanner &) = delete;
    ZBarScanner &operator=(const ZBarScanner &) = delete;

    std::vector<Symbol> scan(const LumaView &luma);

    // The book number read with the highest quality: other EAN-13 codes,
    // such as a price code beside the ISBN, may score higher.
    static std::optional<Symbol> bestBook(const std::vector<Symbol> &symbols);

private:
    zbar::zbar_image_scanner_s *m_scanner = nullptr;
};
