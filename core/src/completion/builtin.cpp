#include <atomic>

#include "base/gzip.h"
#include "completion/embedded.h"
#include "completion/pipeline.h"
#include "base/text.h"

namespace tarvintel_core::specs {
namespace {

// Set at most once; the library then lives until the process ends.
std::atomic<const SpecLibrary*> g_library{nullptr};

}  // namespace

Result<SpecLibrary> load_embedded_library() {
    if (auto library = build_while_inflating(embedded_completion_gz())) return std::move(*library);
    // Read again the plain way, which tells what is wrong.
    auto text = gunzip(embedded_completion_gz());
    if (!text) return text.error();
    auto library = parse_library(*text);
    // The parser rejects bad UTF-8 too; tell that case apart only on failure.
    if (!library && !text::is_valid_utf8(*text)) return CoreError::io("completion.json: invalid UTF-8");
    return library;
}

Result<const SpecLibrary*> builtin_library() {
    if (const SpecLibrary* stored = g_library.load(std::memory_order_acquire)) return stored;
    auto built = load_embedded_library();
    if (!built) return built.error();
    auto* fresh = new SpecLibrary(std::move(built).value());
    const SpecLibrary* expected = nullptr;
    if (!g_library.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
        delete fresh;  // another caller stored one first
        return expected;
    }
    return static_cast<const SpecLibrary*>(fresh);
}

}  // namespace tarvintel_core::specs
