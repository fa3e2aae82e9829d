/*
 * Sorts one complete output line into a drawing kind: an echo when it starts with the echo prefix,
 * a rule when it holds only rule characters, otherwise default.
 */
#include "pages/terminal/output_line.h"

namespace tarvintel_ui::pages::terminal {
namespace {

constexpr std::string_view kEchoPrefix = "\u276F ";
constexpr std::string_view kRuleChar = "\u2500";
constexpr size_t kMinRuleChars = 10;

bool is_rule(std::string_view line) {
    // The rule character takes three UTF-8 bytes, so a rule needs a length that is a multiple of
    // three and at least 30 bytes.
    if (line.size() < kMinRuleChars * kRuleChar.size() || line.size() % kRuleChar.size() != 0) return false;
    for (size_t i = 0; i < line.size(); i += kRuleChar.size()) {
        if (line.substr(i, kRuleChar.size()) != kRuleChar) return false;
    }
    return true;
}

}  // namespace

LineKind classify_line(std::string_view line) {
    if (line.substr(0, kEchoPrefix.size()) == kEchoPrefix) return LineKind::Echo;
    if (is_rule(line)) return LineKind::Rule;
    return LineKind::Default;
}

}  // namespace tarvintel_ui::pages::terminal
