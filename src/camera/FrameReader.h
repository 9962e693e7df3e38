#pragma once

#include "camera/BarcodeReader.h"
#include "camera/FrameLuma.h"

#include <QVideoFrame>

#include <optional>
#include <vector>

namespace zbar {
struct zbar_image_scanner_s;
}

// Holds back a code read only by the second decoder until two consecutive
// frames agree: that decoder now and then misreads a bar into another number
// with a valid check digit, but never twice in a row.
class SecondOpinion
{
public:
    // The code to report for this frame, given the second decoder's read
    // (absent when it read nothing or was not asked).
    std::optional<QString> confirm(const std::optional<QString> &read);

private:
    std::optional<QString> m_previous;
};

// Reads the barcodes of camera frames: ZXing first (one symbol per call, as
// more than one may abort the process), ZBar for EAN-13 when ZXing found no
// book number. One reader per thread; it remembers the previous frame only for
// the second-opinion rule.
class FrameReader
{
public:
    FrameReader();
    ~FrameReader();
    FrameReader(const FrameReader &) = delete;
    FrameReader &operator=(const FrameReader &) = delete;

    BarcodeReader::Scan read(const QVideoFrame &frame);
    BarcodeReader::Scan read(const LumaView &luma);

private:
    std::vector<BarcodeReader::Observation> observe(const LumaView &luma);
    std::optional<QString> zbarBest(const LumaView &luma);

    zbar::zbar_image_scanner_s *m_zbar = nullptr;
    SecondOpinion m_secondOpinion;
};
