#pragma once

#include <cstddef>

#include "store/latest_writer.h"

namespace tarvintel_ui {

// The store files written from the pages and dialogs (the device history has
// its writer in AppState), and the log files, which the log page clears.
enum class StoreFile { Settings, Mirror, Screenshot, Logs };
inline constexpr size_t kStoreFileCount = 4;

// The one writer thread of a store file: every write of that file goes
// through it (run_on_writer), so no store is written on the UI thread and the
// last state submitted is the last one on disk. The writers live until the
// program ends, which finishes the writes still waiting: a clearing of the
// logs that has started ends with every log file gone, window closed or not.
tarvintel_core::LatestWriter& store_writer(StoreFile file);

// Returns once every write submitted to the store writers so far has ended.
void wait_for_store_writes();

}  // namespace tarvintel_ui
