#pragma once

#include <QObject>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "store/settings.h"

namespace tarvintel_ui::pages::settings {

// What one write of settings.json gave: the settings written, the error text
// of a failed write, and the adb path resolved after it.
struct WrittenSettings {
    tarvintel_core::Settings settings;
    std::optional<std::string> error;
    std::filesystem::path adb_path;
};

// Writes settings.json and resolves adb again off the UI thread, one write at
// a time. Values submitted while a write runs are coalesced: only the latest
// is written next, so the last value always wins. `written` is delivered on
// the UI thread once the latest value is on disk (or failed to get there).
class SettingsWriter : public QObject {
    Q_OBJECT
public:
    using Written = std::function<void(const WrittenSettings&)>;

    SettingsWriter(std::filesystem::path dir, Written written, QObject* parent = nullptr);
    // Waits for a running write and writes what is still pending.
    ~SettingsWriter() override;

    void submit(tarvintel_core::Settings settings);
    // On the calling thread: waits for a running write, then writes the
    // pending value, if any, and returns what that gave without delivering
    // it. For closing the page or window.
    std::optional<WrittenSettings> flush();
    bool idle() const;

private:
    struct Shared {
        mutable std::mutex mutex;
        std::condition_variable done;
        std::optional<tarvintel_core::Settings> pending;
        bool running = false;
    };

    static WrittenSettings write(const std::filesystem::path& dir, const tarvintel_core::Settings& settings);
    void run_pending();

    std::filesystem::path dir_;
    Written written_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace tarvintel_ui::pages::settings
