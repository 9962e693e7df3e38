#pragma once

#include <opencv2/barcode.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <vector>

// Finds the bar patterns in a frame with OpenCV's barcode detector and cuts
// each out for a decoder of its own. The detector only locates: its own
// decoding misreads, and without its super-resolution model it crashes.
class BarcodeLocator
{
public:
    using Box = std::array<cv::Point2f, 4>;

    BarcodeLocator();

    // The bar regions of `small`, at most `bound`, in the coordinates of an
    // image `toFrame` times as large.
    std::vector<Box> locate(const cv::Mat &small, float toFrame, int bound) const;

    // The box cut from the frame with the bars upright, some margin around
    // them, about 600 pixels wide and smoothed along the bars.
    cv::Mat uprightCrop(const cv::Mat &frame, const Box &box) const;
    // An upright crop with its contrast evened out, as the decoders take it.
    cv::Mat evened(const cv::Mat &crop);
    // The same, sharpened first, for a code too blurred to read evened.
    cv::Mat sharpened(const cv::Mat &crop);

private:
    cv::barcode::BarcodeDetector m_detector;
    cv::Ptr<cv::CLAHE> m_contrast;
};

// The frame shrunk by `factor` (at least 1), with an area filter.
cv::Mat shrunk(const cv::Mat &frame, float factor);
