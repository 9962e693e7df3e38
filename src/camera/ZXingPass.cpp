/*
 * Reads barcodes from a greyscale cv::Mat with ZXing and turns each result into a Sighting whose
 * area covers the whole code. readOne() decodes at most one symbol. For a matrix code it grows the
 * outline by a tenth; for a linear code it measures the bars on the image by comparing brightness
 * profiles along and beside the line that read them. readEach() repeats readOne() on a copy in
 * which each found area is filled with mid grey. It stops at the bound, when nothing more is
 * found, or when a payload repeats.
 */
#include "ZXingPass.h"

#include <ZXing/ReadBarcode.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

using BarcodeReader::Symbology;

namespace {

// Both DataBar kinds map to DataBar, and any format not listed becomes QR, which later selects the
// matrix area instead of the linear one.
Symbology symbologyOf(ZXing::BarcodeFormat format)
{
    using ZXing::BarcodeFormat;
    switch (format) {
    case BarcodeFormat::EAN13:
        return Symbology::EAN13;
    case BarcodeFormat::EAN8:
        return Symbology::EAN8;
    case BarcodeFormat::UPCA:
        return Symbology::UPCA;
    case BarcodeFormat::UPCE:
        return Symbology::UPCE;
    case BarcodeFormat::Code128:
        return Symbology::Code128;
    case BarcodeFormat::Code39:
        return Symbology::Code39;
    case BarcodeFormat::Code93:
        return Symbology::Code93;
    case BarcodeFormat::Codabar:
        return Symbology::Codabar;
    case BarcodeFormat::ITF:
        return Symbology::ITF;
    case BarcodeFormat::DataBar:
    case BarcodeFormat::DataBarExpanded:
        return Symbology::DataBar;
    default:
        return Symbology::QR;
    }
}

cv::Point2f pointOf(const ZXing::PointI &point)
{
    return {float(point.x), float(point.y)};
}

// A matrix code's outline is the code itself: grow it by a tenth.
std::vector<cv::Point2f> matrixArea(const ZXing::Position &position)
{
    std::vector<cv::Point2f> corners;
    for (const auto &corner : position)
        corners.push_back(pointOf(corner));
    // Each corner moves out from the mean of the four, so a corner 10 px from the centre ends up
    // 11 px away.
    const cv::Point2f centre = (corners[0] + corners[1] + corners[2] + corners[3]) / 4;
    for (auto &corner : corners)
        corner = centre + (corner - centre) * 1.1f;
    return corners;
}

// The brightness along the segment from `from` to `to`, one sample a pixel.
std::vector<float> profileAlong(const cv::Mat &grey, cv::Point2f from, cv::Point2f to, int samples)
{
    // Samples that fall off the image stay at 128, the same mid grey used to blank found codes.
    // The divisor spreads samples from `from` to `to` inclusive: with 5 samples the fractions are
    // 0, 0.25, 0.5, 0.75 and 1.
    std::vector<float> profile(size_t(samples), 128.0f);
    for (int i = 0; i < samples; ++i) {
        const cv::Point2f at = from + (to - from) * (float(i) / float(std::max(1, samples - 1)));
        const int x = cvRound(at.x);
        const int y = cvRound(at.y);
        if (x >= 0 && y >= 0 && x < grey.cols && y < grey.rows)
            profile[size_t(i)] = grey.at<uchar>(y, x);
    }
    return profile;
}

// Pearson correlation of two equal-length profiles, in the range −1 to 1. When either profile's
// deviation is below one grey level it returns 0, so flat stretches never count as a match.
double correlation(const std::vector<float> &a, const std::vector<float> &b)
{
    cv::Mat ma(a, false);
    cv::Mat mb(b, false);
    cv::Scalar meanA, deviationA, meanB, deviationB;
    cv::meanStdDev(ma, meanA, deviationA);
    cv::meanStdDev(mb, meanB, deviationB);
    if (deviationA[0] < 1 || deviationB[0] < 1)
        return 0;
    const double covariance = (ma - meanA[0]).dot(mb - meanB[0]) / double(a.size());
    return covariance / (deviationA[0] * deviationB[0]);
}

// The direction the bars run in, as a unit vector on the side of `across`:
// a line read across turned bars must slide sideways to find them again a
// few pixels on.
cv::Point2f barsDirection(const cv::Mat &grey, cv::Point2f a, cv::Point2f b, cv::Point2f across,
                          int samples)
{
    // The step across is at least 4 px or 8% of the length. For a 200 px read that is 16 px, and
    // the slide is then tried from −24 to 24 px in 1 px steps: 49 comparisons.
    const cv::Point2f along = (b - a) / std::max(1.0f, float(std::hypot(b.x - a.x, b.y - a.y)));
    const float step = std::max(4.0f, 0.08f * float(samples));
    const std::vector<float> read = profileAlong(grey, a, b, samples);
    double best = -2;
    float slide = 0;
    for (float s = -1.5f * step; s <= 1.5f * step; ++s) {
        const cv::Point2f offset = across * step + along * s;
        const double match = correlation(read, profileAlong(grey, a + offset, b + offset, samples));
        if (match > best) {
            best = match;
            slide = s;
        }
    }
    // The shifted line that best matches the read line gives the bars' slant; with a best slide of
    // 0 the result is just `across`.
    const cv::Point2f direction = across * step + along * slide;
    return direction / float(std::hypot(direction.x, direction.y));
}

// How far the bars reach from the line that read them along `step`: as long
// as the pattern across them still matches the one on that line.
float barsReach(const cv::Mat &grey, cv::Point2f a, cv::Point2f b, cv::Point2f step, int samples,
                float limit)
{
    const std::vector<float> read = profileAlong(grey, a, b, samples);
    float reach = 0;
    int misses = 0;
    // The search moves 1 px at a time along `step` and stops after three misses in a row. reach
    // keeps the last matching distance, so a gap of one or two unmatched pixels is bridged.
    for (float t = 1; t <= limit && misses < 3; ++t) {
        const bool bars =
            correlation(read, profileAlong(grey, a + step * t, b + step * t, samples)) > 0.5;
        misses = bars ? 0 : misses + 1;
        if (bars)
            reach = t;
    }
    return reach;
}

// A linear code's outline spans only the rows that read it: reach past both
// ends into the quiet zones, and along the bars, however turned, as far as
// they go, so that no stub of them is left for a misread.
std::vector<cv::Point2f> linearArea(const cv::Mat &grey, const ZXing::Position &position)
{
    // The midpoints of the left and right edges define the read line, halfway across the rows that
    // read the code.
    const cv::Point2f left = (pointOf(position.topLeft()) + pointOf(position.bottomLeft())) / 2;
    const cv::Point2f right = (pointOf(position.topRight()) + pointOf(position.bottomRight())) / 2;
    const cv::Point2f along = right - left;
    const float length = std::max(1.0f, float(std::hypot(along.x, along.y)));
    const cv::Point2f u = along / length;
    // One sample per pixel of length; for example, 150.3 px gives 151 samples.
    const int samples = cvCeil(length);
    // (−u.y, u.x) and (u.y, −u.x) are the two perpendiculars to the line, so the bars are followed
    // on both sides of it.
    const cv::Point2f down = barsDirection(grey, left, right, cv::Point2f(-u.y, u.x), samples);
    const cv::Point2f up = barsDirection(grey, left, right, cv::Point2f(u.y, -u.x), samples);
    // Every distance inside the image is shorter than cols + rows, so this limit never cuts a
    // reach short.
    const float limit = float(grey.cols + grey.rows);
    const float margin = 0.1f * length;
    // Both ends extend by 12% of the length into the quiet zones, and the bars get a further 10%
    // margin. For a 200 px line that is 24 px at each end and 20 px beyond each bar end.
    const cv::Point2f a = left - u * (0.12f * length);
    const cv::Point2f b = right + u * (0.12f * length);
    const cv::Point2f top = up * (barsReach(grey, left, right, up, samples, limit) + margin);
    const cv::Point2f bottom = down * (barsReach(grey, left, right, down, samples, limit) + margin);
    // The corners go around the quadrilateral in order, so fillConvexPoly and pointPolygonTest can
    // use it directly.
    return {a + top, b + top, b + bottom, a + bottom};
}

} // namespace

// With an empty area the sum stays (0, 0) and is returned as is.
cv::Point2f Sighting::centre() const
{
    cv::Point2f sum;
    for (const auto &point : area)
        sum += point;
    return area.empty() ? sum : sum / float(area.size());
}

Sighting Sighting::scaled(float factor) const
{
    Sighting moved = *this;
    for (auto &point : moved.area)
        point *= factor;
    return moved;
}

bool Sighting::covers(cv::Point2f point) const
{
    // An area with fewer than three points covers nothing. Points on the edge count as covered,
    // since pointPolygonTest returns 0 there.
    return area.size() >= 3 && cv::pointPolygonTest(area, point, false) >= 0;
}

namespace ZXingPass {

std::optional<Sighting> readOne(const cv::Mat &grey, ZXing::BarcodeFormats formats, Effort effort)
{
    // Any exception from ZXing or from measuring the area ends in std::nullopt.
    try {
        // Views the Mat's bytes in place, using its row stride and a pixel stride of 1, so grey
        // must be 8-bit single-channel.
        const ZXing::ImageView image(grey.data, grey.cols, grey.rows, ZXing::ImageFormat::Lum,
                                     int(grey.step[0]), 1);
        ZXing::DecodeHints hints;
        // Plain neither rotates nor downscales, Shrunk only downscales, and TurnedAndShrunk does
        // both.
        hints.setFormats(formats)
            .setMaxNumberOfSymbols(1)
            .setEanAddOnSymbol(ZXing::EanAddOnSymbol::Ignore)
            .setTryRotate(effort == Effort::TurnedAndShrunk)
            .setTryDownscale(effort != Effort::Plain);
        for (const ZXing::Result &result : ZXing::ReadBarcodes(image, hints)) {
            // Invalid results are skipped; the first valid one is returned.
            if (!result.isValid())
                continue;
            const std::string text = result.text();
            const Symbology symbology = symbologyOf(result.format());
            return Sighting {{QString::fromUtf8(text.data(), qsizetype(text.size())), symbology},
                             symbology == Symbology::QR ? matrixArea(result.position())
                                                        : linearArea(grey, result.position())};
        }
    } catch (...) { }
    return std::nullopt;
}

std::vector<Sighting> readEach(const cv::Mat &grey, ZXing::BarcodeFormats formats, Effort effort,
                               int bound)
{
    std::vector<Sighting> sightings;
    cv::Mat blanked;
    while (int(sightings.size()) < bound) {
        // The first pass reads the original; later passes read the copy with earlier finds
        // blanked.
        const auto found = readOne(blanked.empty() ? grey : blanked, formats, effort);
        // The same text again means the blank missed part of the code.
        if (!found || std::any_of(sightings.begin(), sightings.end(), [&](const Sighting &seen) {
                return seen.observation.payload == found->observation.payload;
            }))
            break;
        sightings.push_back(*found);
        // The copy is made only after the first find, so an image with no code is never cloned.
        if (blanked.empty())
            blanked = grey.clone();
        std::vector<cv::Point> polygon;
        for (const auto &point : found->area)
            polygon.emplace_back(cvRound(point.x), cvRound(point.y));
        // Mid grey is used so that the blank leaves no bars behind for the next read to find.
        cv::fillConvexPoly(blanked, polygon, cv::Scalar(128));
    }
    return sightings;
}

} // namespace ZXingPass
