#pragma once

#include <string>
#include <vector>

namespace bench {

// What the benchmarks of the UI thread share: medians, the load, verdicts,
// the thread's CPU time and the wait for background work.

// The middle of `values` (the upper one of an even count).
double median_of(std::vector<double> values);

// The machine's load averages over 1, 5 and 15 minutes, as "1.00 2.00 3.00".
std::string load_average();

const char* verdict(bool met);

// CPU time of the calling thread, in milliseconds.
double thread_cpu_ms();

// Runs the event loop until the background jobs have ended and what they
// posted, the deletions and the frames asked for have been handled. The UI
// thread sleeps until something arrives, as in the program's own event loop,
// so its CPU time counts only the work and not the waiting (polling for the
// jobs' end every few milliseconds would add CPU time that grows with the
// machine's load).
void settle();

}  // namespace bench
