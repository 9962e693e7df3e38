#pragma once

#include "camera/BarcodeReader.h"

#include <ZXing/BarcodeFormat.h>
#include <opencv2/core.hpp>

#include <optional>
#include <vector>

// A code found in an image and the area it covers there.
struct Sighting
{
    BarcodeReader::Observation observation;
    // The code with its quiet zone and the full height of its bars, in the
    // image's pixels.
    std::vector<cv::Point2f> area;

    cv::Point2f centre() const;
    // A sighting in a smaller copy of the image, moved to the full image.
    Sighting scaled(float factor) const;
    bool covers(cv::Point2f point) const;
};

namespace ZXingPass {

// At most one symbol per call: ZXing 1.4 asserts while merging several
// results, which aborts the process. A failure inside the decoder counts as
// nothing found.
enum class Effort { Plain, Shrunk, TurnedAndShrunk };
std::optional<Sighting> readOne(const cv::Mat &grey, ZXing::BarcodeFormats formats, Effort effort);

// Every code in the image, up to `bound` of them: after each read its area
// is blanked in a copy and the copy read again.
std::vector<Sighting> readEach(const cv::Mat &grey, ZXing::BarcodeFormats formats, Effort effort,
                               int bound);

} // namespace ZXingPass
