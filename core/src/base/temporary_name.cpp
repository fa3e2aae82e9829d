/*
 * Builds hidden temporary names from the target's file name plus 64 random bits. A name is
 * reserved by creating an empty file exclusively, with a retry on each name clash.
 */
#include "base/temporary_name.h"

#include <cstdio>
#include <random>

#include "base/platform_files.h"

namespace tarvintel_core {
namespace {

// A full name then takes at most 1 + 200 + 1 + 16 + 5 = 223 bytes, within 255.
constexpr size_t kMaxKeptNameBytes = 200;
constexpr int kReserveTries = 16;

std::string random_hex() {
    std::random_device source;
    // Two draws are joined to fill 64 bits; "%016llx" then yields exactly 16 digits plus the NUL.
    const uint64_t value = (static_cast<uint64_t>(source()) << 32) ^ source();
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return digits;
}

// The longest start of `name` of at most `limit` bytes that ends on a
// character boundary.
std::string_view cut_to_bytes(std::string_view name, size_t limit) {
    if (name.size() <= limit) return name;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

}  // namespace

std::string temporary_name(std::string_view name) {
    return "." + std::string(cut_to_bytes(name, kMaxKeptNameBytes)) + "." + random_hex() + ".part";
}

Result<std::filesystem::path> reserve_temporary_beside(const std::filesystem::path& target) {
    const std::string name = target.filename().string();
    for (int attempt = 0; attempt < kReserveTries; ++attempt) {
        std::filesystem::path candidate = target.parent_path() / temporary_name(name);
        auto created = platform::write_new_file(candidate, {});
        // Any error other than an existing file ends the attempts at once.
        if (!created) return created.error();
        if (*created) return candidate;
    }
    return CoreError::io("无法在 " + target.parent_path().string() + " 中创建临时文件");
}

}  // namespace tarvintel_core
