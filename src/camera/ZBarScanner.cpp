/*
 * Wraps a ZBar image scanner that decodes EAN-13 only. The constructor configures one scanner,
 * which every scan() reuses; the destructor frees it. scan() hands ZBar the view's pixels as a
 * Y800 image and turns each decoded symbol into its text, quality and centre. It copies the pixels
 * into a packed buffer only when the view's rows are padded. bestBook() then picks from that list.
 */
#include "ZBarScanner.h"

#include "camera/BarcodeReader.h"

#include <zbar.h>

using namespace zbar;

ZBarScanner::ZBarScanner(int xDensity, int yDensity)
    : m_scanner(zbar_image_scanner_create())
{
    // ZBAR_NONE applies a setting to every symbology, so everything is switched off first and
    // EAN-13 switched on after. In the other order, EAN-13 would end up off.
    zbar_image_scanner_set_config(m_scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(m_scanner, ZBAR_EAN13, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(m_scanner, ZBAR_NONE, ZBAR_CFG_X_DENSITY, xDensity);
    zbar_image_scanner_set_config(m_scanner, ZBAR_NONE, ZBAR_CFG_Y_DENSITY, yDensity);
}

ZBarScanner::~ZBarScanner()
{
    zbar_image_scanner_destroy(m_scanner);
}

namespace {

// Averages the symbol's location points; with no points it returns (0, 0) rather than dividing by
// zero.
QPointF centreOf(const zbar_symbol_t *symbol)
{
    const unsigned points = zbar_symbol_get_loc_size(symbol);
    QPointF sum;
    for (unsigned i = 0; i < points; ++i)
        sum += QPointF(zbar_symbol_get_loc_x(symbol, i), zbar_symbol_get_loc_y(symbol, i));
    return points > 0 ? sum / points : sum;
}

} // namespace

std::vector<ZBarScanner::Symbol> ZBarScanner::scan(const LumaView &luma)
{
    std::vector<Symbol> symbols;
    // A view without data or with no area yields an empty list and never reaches ZBar.
    if (!luma.data || luma.width <= 0 || luma.height <= 0)
        return symbols;
    // ZBar reads packed rows only; it never writes to the buffer.
    const QByteArray copy = luma.isPacked() ? QByteArray() : luma.packed();
    const void *pixels = luma.isPacked() ? static_cast<const void *>(luma.data) : copy.constData();
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(luma.width), unsigned(luma.height));
    // One byte per pixel, so a packed Y800 buffer is width × height bytes. The null cleanup
    // handler leaves the pixels for this function to own.
    zbar_image_set_data(image, pixels, unsigned(luma.width) * unsigned(luma.height), nullptr);
    // A positive result is the number of symbols decoded; zero or an error leaves the list empty.
    if (zbar_scan_image(m_scanner, image) > 0) {
        for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image); symbol;
             symbol = zbar_symbol_next(symbol)) {
            symbols.push_back({QString::fromLatin1(zbar_symbol_get_data(symbol),
                                                   qsizetype(zbar_symbol_get_data_length(symbol))),
                               zbar_symbol_get_quality(symbol), centreOf(symbol)});
        }
    }
    zbar_image_destroy(image);
    return symbols;
}

std::optional<ZBarScanner::Symbol> ZBarScanner::bestBook(const std::vector<Symbol> &symbols)
{
    std::optional<Symbol> best;
    for (const Symbol &symbol : symbols) {
        // The comparison is strict, so among equal qualities the earliest ISBN symbol is kept.
        if (BarcodeReader::isbn(symbol.text) && (!best || symbol.quality > best->quality))
            best = symbol;
    }
    return best;
}
