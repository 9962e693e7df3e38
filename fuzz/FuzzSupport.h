#pragma once

#include "model/BookMetadata.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every target shares: the Qt application object, a scratch folder,
// a failed property check, and the two books the appenders add.
namespace Fuzz {

// Makes the application object once; data and settings go to a scratch
// folder of this process, never to the user's.
void initialise();
QByteArray bytes(const std::uint8_t *data, std::size_t size);
// A fresh file path in the scratch folder holding the bytes.
QString writeScratchFile(const QByteArray &bytes, const QString &name);
// A property beyond "no crash" failed: print it and abort, so the fuzzer
// keeps the input.
[[noreturn]] void fail(const char *what);
inline void check(bool holds, const char *what)
{
    if (!holds)
        fail(what);
}
QList<BookMetadata> twoBooks();

} // namespace Fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
