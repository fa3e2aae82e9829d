// Saves devices.json and settings.json in a tight loop until it is killed.
// Usage: store_writer DATA_DIR FIRST_GENERATION
// Writes one line to standard output when it starts saving.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "store_crash_fixture.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string dir = argv[1];
    if (::write(1, "ready\n", 6) != 6) return 3;
    for (uint64_t generation = std::strtoull(argv[2], nullptr, 10);; ++generation) {
        if (!tarvintel_core::save_devices(dir, store_crash::devices_for(generation)).ok()) return 1;
        if (!store_crash::settings_for(generation).save(dir).ok()) return 1;
    }
}
