// libFuzzer's mutations grow an input a few bytes at a time, so they never
// reach the shapes that hurt readers: a JSON array of 300,000 objects, one
// shared string used by thousands of cells, millions of short CSV rows.
// Now and then this mutator repeats a short slice of the input many times
// in place, which turns "{}," into a long array and "a\n" into many rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

namespace {

constexpr unsigned repeatOneIn = 16;
constexpr std::size_t longestSlice = 64;

std::size_t repeatSlice(std::uint8_t *data, std::size_t size, std::size_t maxSize,
                        std::minstd_rand &random)
{
    const std::size_t start = random() % size;
    const std::size_t length = 1 + random() % std::min(longestSlice, size - start);
    const std::size_t room = maxSize - size;
    if (room < length)
        return 0;
    // Up to the whole room, mostly much less: sizes spread over magnitudes.
    const std::size_t most = room / length;
    const std::size_t copies = 1 + random() % std::max<std::size_t>(1, most >> (random() % 16));
    const std::size_t grown = copies * length;
    const std::size_t end = start + length;
    std::memmove(data + end + grown, data + end, size - end);
    for (std::size_t i = 0; i < copies; ++i)
        std::memcpy(data + end + i * length, data + start, length);
    return size + grown;
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    if (size > 0 && size < maxSize && random() % repeatOneIn == 0) {
        if (const std::size_t grown = repeatSlice(data, size, maxSize, random))
            return grown;
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
