/*
 * Writes the settings on the settings file's writer and hands each result back through the written
 * callback. submit numbers each job, and the job records its result under a mutex as the last
 * undelivered one. deliver clears that record only if it still holds the same number. flush waits
 * for the writer to go idle and takes whatever was never delivered.
 */
#include "pages/settings/settings_writer.h"

#include "state/adb_lookup.h"
#include "state/run_job.h"
#include "state/store_writers.h"

namespace tarvintel_ui::pages::settings {

using tarvintel_core::Settings;

SettingsWriter::SettingsWriter(std::filesystem::path dir, Written written, QObject* parent)
    : QObject(parent), dir_(std::move(dir)), written_(std::move(written)) {}

SettingsWriter::~SettingsWriter() { (void)flush(); }

WrittenSettings SettingsWriter::write(const std::filesystem::path& dir, const Settings& settings,
                                      const WriteNotice& notice) {
    WrittenSettings result{settings, std::nullopt, std::nullopt, notice};
    // A failed save does not stop the job: the error text is kept, and the adb lookup below still
    // runs.
    if (auto saved = settings.save(dir); !saved) result.error = saved.error().fmt();
    // The resolver reads settings.json, so it runs after the write.
    if (notice.resolve_adb) result.adb_path = resolve_adb_path_or_bare_name();
    return result;
}

void SettingsWriter::submit(Settings settings, WriteNotice notice) {
    const uint64_t number = ++submitted_;
    run_on_writer(
        store_writer(StoreFile::Settings), this,
        [undelivered = undelivered_, dir = dir_, settings = std::move(settings), notice, number] {
            WrittenSettings written = write(dir, settings, notice);
            std::lock_guard lock(undelivered->mutex);
            undelivered->last.emplace(number, written);
            return written;
        },
        [this, number](const WrittenSettings& written) { deliver(number, written); });
}

void SettingsWriter::deliver(uint64_t number, const WrittenSettings& written) {
    {
        std::lock_guard lock(undelivered_->mutex);
        // Example: jobs 1 and 2 were submitted, and job 2 has already stored its result when job 1
        // is delivered. The record then holds 2, so it is kept for deliver(2) or flush.
        if (undelivered_->last && undelivered_->last->first == number) undelivered_->last.reset();
    }
    written_(written);
}

std::optional<WrittenSettings> SettingsWriter::flush() {
    store_writer(StoreFile::Settings).wait_idle();
    std::lock_guard lock(undelivered_->mutex);
    std::optional<WrittenSettings> last;
    if (undelivered_->last) last = std::move(undelivered_->last->second);
    undelivered_->last.reset();
    return last;
}

bool SettingsWriter::idle() const { return store_writer(StoreFile::Settings).idle(); }

}  // namespace tarvintel_ui::pages::settings
