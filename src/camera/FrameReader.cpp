#include "FrameReader.h"

#include "camera/BarcodeLocator.h"
#include "camera/ZBarScanner.h"
#include "camera/ZXingPass.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>

using BarcodeReader::Observation;

namespace {

constexpr ZXing::BarcodeFormats otherFormats = ZXing::BarcodeFormat::Codabar
    | ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code93 | ZXing::BarcodeFormat::Code128
    | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::DataBar
    | ZXing::BarcodeFormat::DataBarExpanded | ZXing::BarcodeFormat::UPCA
    | ZXing::BarcodeFormat::UPCE | ZXing::BarcodeFormat::QRCode;

// Bounds on the work for one frame, whatever it shows.
constexpr int codesPerPass = 4;
constexpr int boxesPerFrame = 4;
constexpr float smallWidth = 640;
constexpr float smallHeight = 360;
// ZBar reads a blurred code better at 960x540 than at 640x360, and its
// sparse scan lines keep that about as cheap.
constexpr float mediumWidth = 960;
constexpr float mediumHeight = 540;
constexpr int mediumScanLines = 4;
// Turned codes are left to the locator, which sets each crop upright.
constexpr auto stageOneEffort = ZXingPass::Effort::Plain;

float shrinkFactor(const cv::Mat &frame, float width, float height)
{
    return std::max({1.0f, float(frame.cols) / width, float(frame.rows) / height});
}

// The luma as an OpenCV image, without a copy when its pixels are adjacent.
// Nothing below writes to it.
cv::Mat matOf(const LumaView &luma, QByteArray &storage)
{
    if (luma.pixelStride == 1)
        return cv::Mat(luma.height, luma.width, CV_8UC1, const_cast<uchar *>(luma.data),
                       size_t(luma.rowStride));
    storage = luma.packed();
    return cv::Mat(luma.height, luma.width, CV_8UC1, storage.data());
}

LumaView viewOf(const cv::Mat &grey)
{
    return {grey.data, grey.cols, grey.rows, int(grey.step[0]), 1};
}

bool isBook(const Sighting &sighting)
{
    return BarcodeReader::isbn(sighting.observation.payload).has_value();
}

bool anyBook(const std::vector<Sighting> &sightings)
{
    return std::any_of(sightings.begin(), sightings.end(), isBook);
}

bool anyCovers(const std::vector<Sighting> &sightings, cv::Point2f point)
{
    return std::any_of(sightings.begin(), sightings.end(),
                       [&](const Sighting &sighting) { return sighting.covers(point); });
}

QStringList payloadsOf(const std::vector<Sighting> &sightings)
{
    QStringList texts;
    for (const Sighting &sighting : sightings)
        texts.append(sighting.observation.payload);
    return texts;
}

Sighting zbarSighting(const ZBarScanner::Symbol &symbol, std::vector<cv::Point2f> area)
{
    return {{symbol.text, BarcodeReader::Symbology::EAN13}, std::move(area)};
}

} // namespace

QStringList SecondOpinion::confirm(const QStringList &trusted, const QStringList &unconfirmed)
{
    QStringList confirmed;
    for (const QString &read : unconfirmed) {
        if (m_previous.contains(read) && !confirmed.contains(read))
            confirmed.append(read);
    }
    m_previous = trusted + unconfirmed;
    return confirmed;
}

struct FrameReader::Stages
{
    void readBoxes(const cv::Mat &frame, const cv::Mat &small, float factor,
                   std::vector<Sighting> &trusted, std::vector<Sighting> &unconfirmed);
    void readCrop(const cv::Mat &upright, const std::vector<cv::Point2f> &area,
                  std::vector<Sighting> &trusted, std::vector<Sighting> &unconfirmed);
    void readMedium(const cv::Mat &frame, std::vector<Sighting> &unconfirmed);
    static void readOthers(const cv::Mat &small, float factor, std::vector<Sighting> &trusted,
                           const std::vector<Sighting> &unconfirmed);

    BarcodeLocator locator;
    // Across the upright bars only, on every row.
    ZBarScanner cropScanner {0, 1};
    // A sharpened crop reads as well on every fourth row.
    ZBarScanner sharpScanner {0, 4};
    ZBarScanner mediumScanner {mediumScanLines, mediumScanLines};
    cv::Ptr<cv::CLAHE> contrast = cv::createCLAHE(2.0, cv::Size(8, 8));
};

// Each bar region that no code read so far lies over gets a decode of its
// own: ZXing first, ZBar when ZXing reads nothing.
void FrameReader::Stages::readBoxes(const cv::Mat &frame, const cv::Mat &small, float factor,
                                    std::vector<Sighting> &trusted,
                                    std::vector<Sighting> &unconfirmed)
{
    for (const auto &box : locator.locate(small, factor, boxesPerFrame)) {
        const std::vector<cv::Point2f> area(box.begin(), box.end());
        const cv::Point2f centre = (box[0] + box[1] + box[2] + box[3]) / 4;
        if (anyCovers(trusted, centre))
            continue;
        const cv::Mat upright = locator.uprightCrop(frame, box);
        if (!upright.empty())
            readCrop(upright, area, trusted, unconfirmed);
    }
}

// A blurred code's narrow bars and spaces fade into their neighbours: when
// neither decoder reads the crop, both try again on a sharpened copy.
void FrameReader::Stages::readCrop(const cv::Mat &upright, const std::vector<cv::Point2f> &area,
                                   std::vector<Sighting> &trusted,
                                   std::vector<Sighting> &unconfirmed)
{
    for (const bool sharpen : {false, true}) {
        const cv::Mat crop = sharpen ? locator.sharpened(upright) : locator.evened(upright);
        if (auto read =
                ZXingPass::readOne(crop, ZXing::BarcodeFormat::EAN13, ZXingPass::Effort::Plain)) {
            trusted.push_back({read->observation, area});
            return;
        }
        ZBarScanner &scanner = sharpen ? sharpScanner : cropScanner;
        if (const auto symbol = ZBarScanner::bestBook(scanner.scan(viewOf(crop)))) {
            unconfirmed.push_back(zbarSighting(*symbol, area));
            return;
        }
    }
}

void FrameReader::Stages::readMedium(const cv::Mat &frame, std::vector<Sighting> &unconfirmed)
{
    const float factor = shrinkFactor(frame, mediumWidth, mediumHeight);
    cv::Mat even;
    contrast->apply(shrunk(frame, factor), even);
    if (const auto symbol = ZBarScanner::bestBook(mediumScanner.scan(viewOf(even)))) {
        const cv::Point2f at(float(symbol->centre.x()), float(symbol->centre.y()));
        unconfirmed.push_back(zbarSighting(*symbol, {at * factor}));
    }
}

// On the small copy ZXing may misread a book's EAN-13 through its UPC reader,
// or read part of it as a UPC-E or EAN-8 code: EAN-13 belongs to the passes
// for books, and a code where they found one is that code.
void FrameReader::Stages::readOthers(const cv::Mat &small, float factor,
                                     std::vector<Sighting> &trusted,
                                     const std::vector<Sighting> &unconfirmed)
{
    const std::vector<Sighting> books = trusted;
    for (const Sighting &other : ZXingPass::readEach(
             small, otherFormats, ZXingPass::Effort::TurnedAndShrunk, codesPerPass)) {
        const Sighting moved = other.scaled(factor);
        if (other.observation.symbology != BarcodeReader::Symbology::EAN13
            && !anyCovers(books, moved.centre()) && !anyCovers(unconfirmed, moved.centre()))
            trusted.push_back(moved);
    }
}

FrameReader::FrameReader()
    : m_stages(std::make_unique<Stages>())
{
    // A frame is read on one core; the camera's worker thread is that core.
    cv::setNumThreads(1);
}

FrameReader::~FrameReader() = default;

BarcodeReader::Scan FrameReader::read(const QVideoFrame &frame)
{
    const FrameLuma luma(frame);
    if (!luma.view())
        return {};
    return read(*luma.view());
}

BarcodeReader::Scan FrameReader::read(const LumaView &luma)
{
    if (!luma.data || luma.width <= 0 || luma.height <= 0)
        return {};
    QByteArray storage;
    const cv::Mat frame = matOf(luma, storage);
    const float factor = shrinkFactor(frame, smallWidth, smallHeight);
    const cv::Mat small = shrunk(frame, factor);

    std::vector<Sighting> trusted =
        ZXingPass::readEach(frame, ZXing::BarcodeFormat::EAN13, stageOneEffort, codesPerPass);
    // The locator runs even after a book was read: a second book beside it
    // may be readable only from its crop.
    std::vector<Sighting> unconfirmed;
    m_stages->readBoxes(frame, small, factor, trusted, unconfirmed);
    if (!anyBook(trusted) && !anyBook(unconfirmed))
        m_stages->readMedium(frame, unconfirmed);
    // A code that is not a book's only shows a notice, and that at most every
    // 1.5 s: while none is in sight its pass runs on every other frame, which
    // saves a quarter of the time of a frame without a book.
    if (m_otherPassDue) {
        const size_t before = trusted.size();
        m_stages->readOthers(small, factor, trusted, unconfirmed);
        m_otherPassDue = trusted.size() > before;
    } else {
        m_otherPassDue = true;
    }

    const QStringList confirmed =
        m_secondOpinion.confirm(payloadsOf(trusted), payloadsOf(unconfirmed));
    for (const Sighting &sighting : unconfirmed) {
        if (confirmed.contains(sighting.observation.payload))
            trusted.push_back(sighting);
    }
    std::stable_sort(trusted.begin(), trusted.end(), [](const Sighting &a, const Sighting &b) {
        return a.centre().x < b.centre().x;
    });
    std::vector<Observation> observations;
    for (const Sighting &sighting : trusted)
        observations.push_back(sighting.observation);
    return BarcodeReader::scan(observations);
}
