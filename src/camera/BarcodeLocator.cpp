#include "BarcodeLocator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float marginAlong = 0.12f;
constexpr float marginAcross = 0.05f;
constexpr float cropWidth = 600;
constexpr float largestEnlargement = 4;
// Averaging along the upright bars, over an eighth of the crop's height,
// takes out most of a dim frame's noise and leaves the bars as they were.
constexpr int smoothingShare = 8;
// An unsharp mask for blurred codes. At about 600 pixels across its 95
// modules a module is some 6 pixels wide: the mask reaches 0.4 of one.
constexpr double sharpeningSigma = 2.5;
constexpr double sharpeningAmount = 2;
// OpenCV 4.6's detector divides by zero on an image with a side of 41 to 50
// pixels; nothing that small is worth locating in.
constexpr int smallestSide = 64;

float distance(cv::Point2f a, cv::Point2f b)
{
    return float(std::hypot(a.x - b.x, a.y - b.y));
}

} // namespace

BarcodeLocator::BarcodeLocator()
    : m_contrast(cv::createCLAHE(2.0, cv::Size(8, 8)))
{ }

std::vector<BarcodeLocator::Box> BarcodeLocator::locate(const cv::Mat &small, float toFrame,
                                                        int bound) const
{
    if (std::min(small.cols, small.rows) < smallestSide)
        return {};
    std::vector<cv::Point2f> corners;
    try {
        if (!m_detector.detect(small, corners))
            return {};
    } catch (const cv::Exception &) {
        return {};
    }
    std::vector<Box> boxes;
    for (size_t i = 0; i + 3 < corners.size() && int(boxes.size()) < bound; i += 4) {
        Box box;
        for (size_t k = 0; k < 4; ++k)
            box[k] = corners[i + k] * toFrame;
        boxes.push_back(box);
    }
    return boxes;
}

// The corners come as bottom-left, top-left, top-right, bottom-right of a
// turned rectangle; a book's barcode is wider than its bars are tall, so the
// longer side runs across the bars.
cv::Mat BarcodeLocator::uprightCrop(const cv::Mat &frame, const Box &box) const
{
    const float sideA = distance(box[0], box[1]);
    const float sideB = distance(box[1], box[2]);
    const cv::Point2f along = sideB >= sideA ? box[2] - box[1] : box[1] - box[0];
    const float width = std::max(sideA, sideB) * (1 + 2 * marginAlong);
    const float height = std::min(sideA, sideB) * (1 + 2 * marginAcross);
    if (width < 8 || height < 4)
        return {};
    const float scale = std::min(largestEnlargement, cropWidth / width);
    const cv::Point2f centre = (box[0] + box[1] + box[2] + box[3]) / 4;
    const double degrees = std::atan2(along.y, along.x) * 180 / CV_PI;
    const cv::Size size(cvRound(width * scale), std::max(1, cvRound(height * scale)));
    cv::Mat turn = cv::getRotationMatrix2D(centre, degrees, scale);
    turn.at<double>(0, 2) += size.width / 2.0 - centre.x;
    turn.at<double>(1, 2) += size.height / 2.0 - centre.y;
    cv::Mat crop;
    cv::warpAffine(frame, crop, turn, size, cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    cv::blur(crop, crop, cv::Size(1, std::max(3, (crop.rows / smoothingShare) | 1)));
    return crop;
}

cv::Mat BarcodeLocator::evened(const cv::Mat &crop)
{
    cv::Mat even;
    m_contrast->apply(crop, even);
    return even;
}

// Sharpened before the contrast is evened: the other order read far fewer
// of the blurred codes.
cv::Mat BarcodeLocator::sharpened(const cv::Mat &crop)
{
    cv::Mat soft;
    cv::GaussianBlur(crop, soft, cv::Size(), sharpeningSigma);
    cv::Mat sharp;
    cv::addWeighted(crop, 1 + sharpeningAmount, soft, -sharpeningAmount, 0, sharp);
    return evened(sharp);
}

cv::Mat shrunk(const cv::Mat &frame, float factor)
{
    if (factor <= 1)
        return frame;
    cv::Mat small;
    cv::resize(frame, small,
               cv::Size(std::max(1, cvRound(frame.cols / factor)),
                        std::max(1, cvRound(frame.rows / factor))),
               0, 0, cv::INTER_AREA);
    return small;
}
