#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Turns what a barcode decoder saw in one frame into book numbers and other
// payloads. Pure functions, safe on any thread; no state between frames.
namespace BarcodeReader {

enum class Symbology {
    EAN13,
    EAN8,
    UPCA,
    UPCE,
    Code128,
    Code39,
    Code93,
    Codabar,
    ITF,
    DataBar,
    QR
};

// One code a decoder found: its payload (empty when it carries no text) and
// its symbology.
struct Observation
{
    QString payload;
    Symbology symbology = Symbology::EAN13;
};

// The result for one frame: ISBN-13s in observation order and the other
// payloads exactly as decoded, each text at most once.
struct Scan
{
    QStringList isbns;
    QStringList others;

    bool isEmpty() const { return isbns.isEmpty() && others.isEmpty(); }
    friend bool operator==(const Scan &, const Scan &) = default;
};

// The trimmed text when it is a book ISBN-13 (978, or 979 but not 9790, with a
// valid check digit), else nothing.
std::optional<QString> isbn(const QString &text);

// Sorts a frame's observations into ISBNs and other payloads; EAN-13 reads
// with a wrong check digit are misreads and dropped.
Scan scan(const std::vector<Observation> &observations);

} // namespace BarcodeReader
