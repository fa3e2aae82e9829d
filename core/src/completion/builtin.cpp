#include <atomic>

#include "completion/embedded.h"

namespace tarvintel_core::specs {
namespace {

// Set at most once; the library then lives until the process ends.
std::atomic<const SpecLibrary*> g_library{nullptr};

}  // namespace

Result<SpecLibrary> load_embedded_library() { return SpecLibrary::from_image(embedded_completion_image()); }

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
