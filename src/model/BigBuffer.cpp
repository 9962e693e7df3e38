/*
 * Reserves the buffer first, then advises the kernel to back only the 2 MiB-aligned stretch lying
 * inside it with huge pages.
 */
#include "BigBuffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;

} // namespace

void BigBuffer::reserve(QByteArray &bytes, qsizetype capacity)
{
    bytes.reserve(capacity);
    // Only whole huge pages inside the buffer can be asked for.
    const auto address = reinterpret_cast<std::uintptr_t>(bytes.data());
    // First rounds up, end rounds down: address 0x1000 with capacity 5 MiB gives one huge page,
    // 0x200000 to 0x400000.
    const std::uintptr_t first = (address + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (address + std::uintptr_t(bytes.capacity())) & ~(hugePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
}

QByteArray BigBuffer::make(qsizetype size)
{
    QByteArray bytes;
    reserve(bytes, size);
    bytes.resize(size);
    return bytes;
}
