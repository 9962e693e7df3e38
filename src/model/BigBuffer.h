#pragma once

#include <QByteArray>

namespace BigBuffer {

// Gives bytes room for capacity bytes in all. The kernel fills new memory
// one 4 KiB page at a time, and each of those faults is dear on a virtual
// machine: reading a 20 MB file into a new buffer took 75 ms, most of it
// faults. Where the system gives transparent huge pages on request, a large
// buffer asks for them and fills in 2 MiB steps; elsewhere the request
// changes nothing.
void reserve(QByteArray &bytes, qsizetype capacity);

// An uninitialised buffer of size bytes, as reserve() makes it.
QByteArray make(qsizetype size);

} // namespace BigBuffer
