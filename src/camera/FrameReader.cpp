#include "FrameReader.h"

// ZBar before ZXing: ZXing's error macros break ZBar's C++ headers.
#include <zbar.h>

#include <ZXing/ReadBarcode.h>

#include <algorithm>

using BarcodeReader::Observation;
using BarcodeReader::Symbology;
using namespace zbar;

namespace {

constexpr ZXing::BarcodeFormats otherFormats = ZXing::BarcodeFormat::Codabar
    | ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code93 | ZXing::BarcodeFormat::Code128
    | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::DataBar
    | ZXing::BarcodeFormat::DataBarExpanded | ZXing::BarcodeFormat::UPCA
    | ZXing::BarcodeFormat::UPCE | ZXing::BarcodeFormat::QRCode;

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

// One ZXing pass limited to a single symbol: ZXing 1.4 asserts while merging
// several results. Any failure inside the decoder counts as nothing found.
void readWithZXing(const LumaView &luma, ZXing::BarcodeFormats formats,
                   std::vector<Observation> &into)
{
    try {
        const ZXing::ImageView image(luma.data, luma.width, luma.height, ZXing::ImageFormat::Lum,
                                     luma.rowStride, luma.pixelStride);
        ZXing::DecodeHints hints;
        hints.setFormats(formats).setMaxNumberOfSymbols(1).setEanAddOnSymbol(
            ZXing::EanAddOnSymbol::Ignore);
        for (const ZXing::Result &result : ZXing::ReadBarcodes(image, hints)) {
            if (!result.isValid())
                continue;
            const std::string text = result.text();
            into.push_back({QString::fromUtf8(text.data(), qsizetype(text.size())),
                            symbologyOf(result.format())});
        }
    } catch (...) { }
}

bool isBookNumber(const Observation &observation)
{
    return observation.payload && BarcodeReader::isbn(*observation.payload).has_value();
}

} // namespace

std::optional<QString> SecondOpinion::confirm(const std::optional<QString> &read)
{
    const bool confirmed = read && m_previous == read;
    m_previous = read;
    return confirmed ? read : std::nullopt;
}

FrameReader::FrameReader()
    : m_zbar(zbar_image_scanner_create())
{
    // EAN-13 only: no add-ons, no ISBN re-labelling, no other symbology.
    zbar_image_scanner_set_config(m_zbar, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(m_zbar, ZBAR_EAN13, ZBAR_CFG_ENABLE, 1);
}

FrameReader::~FrameReader()
{
    zbar_image_scanner_destroy(m_zbar);
}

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
    return BarcodeReader::scan(observe(luma));
}

std::vector<Observation> FrameReader::observe(const LumaView &luma)
{
    std::vector<Observation> observations;
    readWithZXing(luma, ZXing::BarcodeFormat::EAN13, observations);
    readWithZXing(luma, otherFormats, observations);
    const bool zxingFoundBook = std::any_of(observations.begin(), observations.end(), isBookNumber);
    const auto second = m_secondOpinion.confirm(zxingFoundBook ? std::nullopt : zbarBest(luma));
    if (second)
        observations.push_back({second, Symbology::EAN13});
    return observations;
}

// ZBar's EAN-13 symbol of highest quality in the frame, if any.
std::optional<QString> FrameReader::zbarBest(const LumaView &luma)
{
    const QByteArray grey = luma.packed();
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(luma.width), unsigned(luma.height));
    zbar_image_set_data(image, grey.constData(), unsigned(grey.size()), nullptr);
    std::optional<QString> best;
    int bestQuality = -1;
    if (zbar_scan_image(m_zbar, image) > 0) {
        for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image); symbol;
             symbol = zbar_symbol_next(symbol)) {
            const int quality = zbar_symbol_get_quality(symbol);
            if (quality <= bestQuality)
                continue;
            bestQuality = quality;
            best = QString::fromLatin1(zbar_symbol_get_data(symbol),
                                       qsizetype(zbar_symbol_get_data_length(symbol)));
        }
    }
    zbar_image_destroy(image);
    return best;
}
