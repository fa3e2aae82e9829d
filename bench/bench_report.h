#pragma once

#include <string>
#include <vector>

namespace bench {

// The middle of `values` (the upper one of an even count).
double median_of(std::vector<double> values);

// The machine's load averages over 1, 5 and 15 minutes, as "1.00 2.00 3.00".
std::string load_average();

const char* verdict(bool met);

}  // namespace bench
