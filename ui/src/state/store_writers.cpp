/*
 * One function-local static array holds a writer for each StoreFile, indexed by the enum's value,
 * created on first use and kept until the program ends.
 */
#include "state/store_writers.h"

#include <array>

namespace tarvintel_ui {
namespace {

std::array<tarvintel_core::LatestWriter, kStoreFileCount>& writers() {
    static std::array<tarvintel_core::LatestWriter, kStoreFileCount> all;
    return all;
}

}  // namespace

tarvintel_core::LatestWriter& store_writer(StoreFile file) { return writers()[static_cast<size_t>(file)]; }

void wait_for_store_writes() {
    // Waits for the writers one at a time, in enum order.
    for (tarvintel_core::LatestWriter& writer : writers()) writer.wait_idle();
}

}  // namespace tarvintel_ui
