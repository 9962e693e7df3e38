#pragma once

#include "camera/BarcodeReader.h"
#include "camera/FrameLuma.h"

#include <QStringList>
#include <QVideoFrame>

#include <memory>

// Holds back the codes read only by ZBar until two consecutive frames agree:
// ZBar now and then misreads a bar into another number with a valid check
// digit, but never twice in a row.
class SecondOpinion
{
public:
    // Of this frame's reads that need confirming, those the previous frame
    // showed too, read by any decoder. Remembers this frame's codes.
    QStringList confirm(const QStringList &trusted, const QStringList &unconfirmed);

private:
    QStringList m_previous;
};

// Reads every barcode of a camera frame:
// 1. ZXing on the whole frame for EAN-13, each code found blanked out and the
//    frame read again, so that a second book or a shop's sticker beside the
//    book is read as well;
// 2. OpenCV's locator on a 640x360 copy; each bar region that no code read
//    so far covers is cut out upright, enlarged, smoothed along the bars and
//    evened out, then read by ZXing or else ZBar, and sharpened for both when
//    neither reads it;
// 3. while still none is found, ZBar on an evened-out 960x540 copy;
// 4. ZXing for the other symbologies on the 640x360 copy, on every other
//    frame while it finds none.
// Codes come in reading order, left to right. One reader per thread; it
// remembers the previous frame only for the second-opinion rule.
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
    struct Stages;
    std::unique_ptr<Stages> m_stages;
    SecondOpinion m_secondOpinion;
    bool m_otherPassDue = true;
};
