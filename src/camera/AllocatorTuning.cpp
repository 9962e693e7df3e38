#include "AllocatorTuning.h"

#include <malloc.h>

void tuneAllocatorForFrameReading()
{
    // OpenCV's barcode locator allocates several frame-sized temporaries on
    // every call. glibc serves blocks above 128 KiB with mmap and trims the
    // heap top as soon as it is free, so each call faulted its buffers back
    // in from the kernel: thousands of page faults, about a hundred
    // milliseconds per 1280x720 frame. Buffers up to 32 MiB now come from the
    // heap and stay there; only a free top of more than 512 MiB goes back.
    // Either setting alone still faulted on most calls.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}
