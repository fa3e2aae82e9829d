/*
 * Checks that prefault_heap and prefault_backing_store make memory ready ahead of use. Each test
 * counts the process's minor page faults before and after writes to fresh memory, and expects far
 * fewer faults than unprepared memory would take. The fixture skips every test unless madvise
 * accepts MADV_POPULATE_WRITE on a probe page. The prefault call always comes before the first
 * fault count.
 */
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/startup_memory.h"

using namespace tarvintel_ui::shell;

namespace {

// Faults taken by the whole process: a large fill may be painted by Qt's
// helper thread.
long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

constexpr long kPage = 4096;

// Kernels before 5.14 cannot make pages ready ahead of their first write.
bool kernel_makes_pages_ready() {
#ifdef MADV_POPULATE_WRITE
    void* page = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return false;
    // The page is mapped only to ask whether madvise accepts this advice, and it is unmapped
    // whatever the answer.
    const bool ready = madvise(page, kPage, MADV_POPULATE_WRITE) == 0;
    munmap(page, kPage);
    return ready;
#else
    return false;
#endif
}

class StartupMemory : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kernel_makes_pages_ready()) GTEST_SKIP() << "this kernel cannot make pages ready ahead of use";
    }
};

TEST_F(StartupMemory, SmallAllocationsInTheHeapMadeReadyTakeNoPageFaults) {
    constexpr std::size_t kReady = 4 << 20;
    constexpr int kBlocks = 4096;
    constexpr std::size_t kBlock = 512;
    std::vector<char*> blocks;
    // Reserving before the count starts keeps the vector's growth out of the measured faults.
    blocks.reserve(kBlocks);
    prefault_heap(kReady);

    const long before = minor_faults();
    for (int i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<char*>(std::malloc(kBlock));
        // Writing every byte touches each page, because an allocation alone need not fault.
        std::memset(block, 1, kBlock);
        blocks.push_back(block);
    }
    // 4096 blocks × 512 bytes / 4096 = 512 pages, so the test allows fewer than 64 faults.
    const long faults = minor_faults() - before;
    for (char* block : blocks) std::free(block);

    // 2 MB of fresh heap would be 512 faults.
    EXPECT_LT(faults, long(kBlocks * kBlock / kPage) / 8);
}

TEST_F(StartupMemory, TheFirstFrameIsPaintedIntoAReadyImageOfTheWindowsSize) {
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(1000, 800);
    window.show();
    prefault_backing_store(window);
    // A backing store of another size would be replaced at the first paint by a new, unprepared
    // image.
    ASSERT_EQ(window.backingStore()->size(), window.size());

    const long before = minor_faults();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    const long faults = minor_faults() - before;

    const auto* image = static_cast<const QImage*>(window.backingStore()->paintDevice());
    // The image is measured in device pixels.
    ASSERT_EQ(image->size(), window.size() * window.devicePixelRatio());
    EXPECT_EQ(image->pixelColor(500, 400), window.palette().color(QPalette::Window));
    // The frame writes every page of its image: 781 faults if not ready.
    EXPECT_LT(faults, image->sizeInBytes() / kPage / 4);
}

}  // namespace
