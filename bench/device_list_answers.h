#pragma once

#include <QString>

#include <string>
#include <vector>

#include "fake_adb_scenario.h"

// The stand-in adb of the device-list benchmark: a listing of 10 to 2000 TV
// boxes, and for any of them what a real box prints when the program asks:
// its screen, its full property list, memory, storage, processor, the
// figures, and what the pages that follow the selection read (its files,
// apps and processes), each at the size a real box gives.
namespace device_list_bench {

// What every device shows once collected.
inline const QString kModel = QStringLiteral("TV Box 4K");
inline const QString kBattery = QStringLiteral("80%");

std::string serial_of(int index);

// One rule of the stand-in: the argument patterns and the answer.
struct Rule {
    std::vector<std::string> args;
    nlohmann::json answer;
};

// The listing of `devices` boxes and every answer of a box; `png` is the file
// of the screen picture.
std::vector<Rule> device_rules(int devices, const std::string& png);

void answer_devices(tarvintel_test::FakeAdb& fake, const std::vector<Rule>& rules);

// The calls none of `rules` answers (the stand-in then prints nothing).
std::vector<std::vector<std::string>> unanswered(const std::vector<Rule>& rules,
                                                 const std::vector<std::vector<std::string>>& calls);

}  // namespace device_list_bench
