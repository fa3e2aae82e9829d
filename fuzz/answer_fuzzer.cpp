// One libFuzzer target per reader of a network answer; the reader is chosen
// at build time by TARVINTEL_FUZZ_READER. Any input must give a result, never
// an exception (libFuzzer reports one that escapes as a crash), and a few
// invariants every result must keep are checked.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "net/lan_devices.h"
#include "net/update_check.h"

using namespace tarvintel_core;

namespace {

constexpr std::string_view kReader = TARVINTEL_FUZZ_READER;

void require(bool condition) {
    if (!condition) std::abort();
}

void fuzz_lan_devices(std::string_view text) {
    auto devices = parse_lan_devices(text);
    if (!devices) {
        require(devices.error().kind() == CoreError::Kind::Parse && !devices.error().detail().empty());
        return;
    }
    for (const LanApiDevice& device : *devices) {
        require(!device.address.empty() && !device.label.empty());
        device.has_usable_address();
        require(!with_default_port(device.address).empty());
    }
}

void fuzz_update(std::string_view text) {
    require(clean_json_strings(text).size() == text.size());
    if (const auto info = parse_update_lenient(text)) {
        require(info->release_note == unicode::trim(info->release_note));
        require(info->download_url == unicode::trim(info->download_url));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (kReader == "lan_devices") fuzz_lan_devices(text);
    else if (kReader == "update") fuzz_update(text);
    return 0;
}
