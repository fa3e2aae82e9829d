// Saves devices.json and settings.json in a tight loop until it is killed.
// Usage: store_writer DATA_DIR FIRST_GENERATION
// Writes one line to standard output once both files are saved: from then on
// a kill finds whole files of its own to keep, however slow a save is (under a
// sanitizer on a busy machine one save can outlast the test's longest delay).
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store_crash_fixture.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string dir = argv[1];
    const uint64_t first = std::strtoull(argv[2], nullptr, 10);
    for (uint64_t generation = first;; ++generation) {
        if (!tarvintel_core::save_devices(dir, store_crash::devices_for(generation)).ok()) return 1;
        if (!store_crash::settings_for(generation).save(dir).ok()) return 1;
        if (generation == first && ::write(1, "ready\n", 6) != 6) return 3;
    }
}
