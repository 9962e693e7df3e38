#pragma once

// Keeps the large temporary buffers of the frame reader inside the process
// between frames. Call once at start-up, before any thread reads frames.
void tuneAllocatorForFrameReading();
