#include "pages/files/local_paths.h"

#include <cstdlib>
#include <system_error>

#include "base/text.h"

namespace tarvintel_ui::pages::files {
namespace {

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::optional<std::string> upload_file_name(std::string_view local_path) {
    std::string_view rest = local_path;
    for (;;) {
        if (!rest.empty() && rest.back() == '/') {
            rest.remove_suffix(1);
        } else if (rest == "." ) {
            return std::nullopt;
        } else if (ends_with(rest, "/.")) {
            rest.remove_suffix(2);
        } else {
            break;
        }
    }
    const size_t slash = rest.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    if (name.empty() || name == "..") return std::nullopt;
    return tarvintel_core::text::lenient_utf8(name);
}

std::filesystem::path download_dir() {
    for (const char* variable : {"USERPROFILE", "HOME"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return std::filesystem::path(value) / "Downloads";
    }
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    if (!error && !current.empty()) return current;
    return ".";
}

}  // namespace tarvintel_ui::pages::files
