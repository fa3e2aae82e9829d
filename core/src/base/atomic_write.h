#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace tarvintel_core {

// Replaces `target` with `bytes` so that a reader (or a crash) sees either the
// old or the new content, never a mix: the folder is created, the bytes go to
// "<name>.tmp" beside the target, are flushed to disk, and the temporary file
// is renamed over the target. The temporary is always a regular file created
// afresh: whatever stood at its path is removed first unless it is a folder
// (then the write fails), so no FIFO, link or stale file there can block,
// redirect or truncate a save. The target is never removed first, so it is
// intact whenever this fails: a failed write removes its partial temporary
// file; a failed rename leaves the old file in place and the complete
// temporary file beside it.
Result<void> atomic_write(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tarvintel_core
