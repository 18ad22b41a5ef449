// The calling thread's CPU clock: the time the thread itself ran, apart from the time it waited
// (for the processor, a lock, the driver or the display). Each platform has its own file.
#pragma once

constexpr double THREAD_CLOCK_COARSE_SECONDS = 0.001;  // a tick above this can't time one frame's parts

// Seconds of CPU time the calling thread has used, from an arbitrary start; 0 where no clock answers.
double threadClockSeconds();
// Seconds between two readings the clock can tell apart (its tick); a coarse clock books a whole
// tick to the span that crosses it and nothing to the spans between.
double threadClockResolution();
