#include "shell/startup_memory.h"

#include <QAccessible>
#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tarvintel_ui::shell {
namespace {

// Every page of [begin, end) present and writable, as if written, its
// contents unchanged. Older kernels refuse the request: the pages then fault
// as they are first written, as they always did.
void make_pages_ready(const void* begin, const void* end) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(page - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(end);
    if (last <= first) return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)end;
#endif
}

// The allocator's starting threshold for mapping a block rather than taking
// it from the heap; once set, the allocator no longer raises it by itself.
constexpr int kMapThreshold = 128 * 1024;

}  // namespace

void connect_accessibility_early() { (void)QAccessible::isActive(); }

void prefault_heap(std::size_t bytes) {
#ifdef __GLIBC__
    const auto pad = static_cast<int>(bytes);
    if (mallopt(M_TOP_PAD, pad) == 0) return;
    const void* const start = sbrk(0);
    // A block larger than the heap's free top, taken from the heap rather
    // than mapped apart, grows the heap by itself and the pad; freed, the
    // heap gives back all but the pad.
    mallopt(M_MMAP_THRESHOLD, 2 * pad);
    void* volatile block = std::malloc(bytes);
    std::free(block);
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    make_pages_ready(start, sbrk(0));
#else
    (void)bytes;
#endif
}

void prefault_backing_store(QWidget& window) {
    QBackingStore* store = window.backingStore();
    if (store == nullptr) return;
    if (store->size() != window.size()) store->resize(window.size());
    const QPaintDevice* device = store->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return;
    const auto& image = static_cast<const QImage&>(*device);
    make_pages_ready(image.constBits(), image.constBits() + image.sizeInBytes());
}

}  // namespace tarvintel_ui::shell
