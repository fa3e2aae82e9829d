#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "store/settings.h"

namespace tarvintel_ui::pages::settings {

// What comes with a write: the toast of a good write, whether adb is looked
// up again after it (the lookup reads settings.json), and whether the devices
// are then listed again with that path.
struct WriteNotice {
    QString toast = QStringLiteral("设置已保存");
    bool resolve_adb = false;
    bool reload_devices = false;
};

// What one write of settings.json gave: the settings written, the error text
// of a failed write, the adb path resolved after it (when asked for), and the
// notice it was submitted with.
struct WrittenSettings {
    tarvintel_core::Settings settings;
    std::optional<std::string> error;
    std::optional<std::filesystem::path> adb_path;
    WriteNotice notice;
};

// Writes settings.json (and resolves adb again, when asked) on the settings
// file's writer thread (the one every writer of the file shares), never on the UI thread.
// Values submitted while a write runs are coalesced: only the latest is
// written next, so the last value always wins. `written` is delivered on the
// UI thread once the latest value is on disk (or failed to get there).
class SettingsWriter : public QObject {
    Q_OBJECT
public:
    using Written = std::function<void(const WrittenSettings&)>;

    SettingsWriter(std::filesystem::path dir, Written written, QObject* parent = nullptr);
    // Waits for the writes still running or waiting.
    ~SettingsWriter() override;

    void submit(tarvintel_core::Settings settings, WriteNotice notice = {QStringLiteral("设置已保存"), true});
    // Waits until the writes submitted so far have ended and returns what the
    // last of them gave when that has not been delivered. For closing the
    // page or window.
    std::optional<WrittenSettings> flush();
    bool idle() const;

private:
    // The last write's result until it is delivered, with its number.
    struct Undelivered {
        std::mutex mutex;
        std::optional<std::pair<uint64_t, WrittenSettings>> last;
    };

    static WrittenSettings write(const std::filesystem::path& dir, const tarvintel_core::Settings& settings,
                                 const WriteNotice& notice);
    void deliver(uint64_t number, const WrittenSettings& written);

    std::filesystem::path dir_;
    Written written_;
    uint64_t submitted_ = 0;
    std::shared_ptr<Undelivered> undelivered_ = std::make_shared<Undelivered>();
};

}  // namespace tarvintel_ui::pages::settings
