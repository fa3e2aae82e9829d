#include "pages/settings/settings_writer.h"

#include <QMetaObject>

#include <utility>

#include "state/adb_lookup.h"
#include "state/run_job.h"

namespace tarvintel_ui::pages::settings {

using tarvintel_core::Settings;

SettingsWriter::SettingsWriter(std::filesystem::path dir, Written written, QObject* parent)
    : QObject(parent), dir_(std::move(dir)), written_(std::move(written)) {}

SettingsWriter::~SettingsWriter() { (void)flush(); }

WrittenSettings SettingsWriter::write(const std::filesystem::path& dir, const Settings& settings) {
    WrittenSettings result{settings, std::nullopt, {}};
    if (auto saved = settings.save(dir); !saved) result.error = saved.error().fmt();
    // The resolver reads settings.json, so it runs after the write.
    result.adb_path = resolve_adb_path_or_bare_name();
    return result;
}

void SettingsWriter::submit(Settings settings) {
    std::lock_guard lock(shared_->mutex);
    shared_->pending = std::move(settings);
    if (shared_->running) return;  // the running write picks it up
    shared_->running = true;
    run_pending();
}

// Starts the worker; the object outlives it, since the destructor waits.
void SettingsWriter::run_pending() {
    job_pool().start([this, shared = shared_, dir = dir_] {
        std::optional<WrittenSettings> last;
        std::unique_lock lock(shared->mutex);
        while (shared->pending) {
            const Settings next = std::move(*shared->pending);
            shared->pending.reset();
            lock.unlock();
            last = write(dir, next);
            lock.lock();
        }
        if (last) {
            QMetaObject::invokeMethod(this, [this, written = std::move(*last)] { written_(written); },
                                      Qt::QueuedConnection);
        }
        shared->running = false;
        shared->done.notify_all();
    });
}

std::optional<WrittenSettings> SettingsWriter::flush() {
    std::unique_lock lock(shared_->mutex);
    shared_->done.wait(lock, [this] { return !shared_->running; });
    if (!shared_->pending) return std::nullopt;
    const Settings next = std::move(*shared_->pending);
    shared_->pending.reset();
    lock.unlock();
    return write(dir_, next);
}

bool SettingsWriter::idle() const {
    std::lock_guard lock(shared_->mutex);
    return !shared_->running && !shared_->pending;
}

}  // namespace tarvintel_ui::pages::settings
