#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "adb/device_list.h"
#include "state/agent_session.h"
#include "state/device_merge.h"
#include "store/device_store.h"
#include "store/latest_writer.h"
#include "store/settings.h"

namespace tarvintel_ui {

class DeviceSampler;

// State of the device agent of the active device.
enum class AgentStatus : uint8_t { NotDeployed = 1, Deploying = 2, Ready = 3, Failed = 4 };

// How a failed write of devices.json is told: through history_save_failed
// (the shell shows it), or as a warning line of the application log only.
enum class HistorySaveFailure { Signalled, Logged };

// The one state every page and dialog of the window shares; created by the
// shell, passed by reference, touched only on the UI thread. Background jobs
// get copies of what they need (adb_path, a serial).
//
// Views read and write the fields directly and call notify() after a change;
// the operations below do not notify. Observers connect to changed() and
// compare active_serial with the one they last showed to know when to reload.
//
// The active device changes only through select_device, set_active_serial
// (also called by apply_device_scan) and remove_device; the first two drop
// the agent session whenever the serial really changes, because the agent
// belongs to one device.
class AppState : public QObject {
    Q_OBJECT
public:
    // Resolves the adb path (falling back to the bare name "adb") and loads
    // the settings of the data folder. The history stays empty until
    // load_history.
    explicit AppState(QObject* parent = nullptr);

    std::filesystem::path adb_path;
    std::filesystem::path data_dir;
    std::vector<tarvintel_core::Device> devices;            // history plus every device listed since, in display order
    std::vector<tarvintel_core::AdbDeviceEntry> connected;  // the last successful listing, in adb's order
    std::optional<std::string> active_serial;
    std::optional<std::string> refresh_error;
    tarvintel_core::Settings settings;
    std::optional<AgentSession> agent_session;
    std::optional<std::chrono::system_clock::time_point> last_refresh;
    bool refreshing = false;
    uint64_t refresh_asked = 0;  // the number of the device refresh asked for last
    AgentStatus agent_status = AgentStatus::NotDeployed;

    // devices := devices.json of data_dir, sorted. Returns the sentence that
    // tells the user a damaged file was set aside, if it was.
    std::optional<std::string> load_history();
    // devices.json of data_dir := devices, written on the history's writer
    // thread; the UI thread never waits for it. The last call's records are
    // the ones that end on disk.
    void save_history(HistorySaveFailure on_failure = HistorySaveFailure::Signalled);
    // Returns once every save so far (the history's, and every write of the
    // store writers) has reached the disk.
    void wait_for_saves();
    // Merges one successful listing: records refreshed or added, connected
    // replaced, devices sorted, and a new active device chosen when the
    // current one is not online.
    void apply_device_scan(const std::vector<tarvintel_core::AdbDeviceEntry>& entries);
    // False, changing nothing, when no record has that serial.
    bool select_device(const std::string& serial);
    void set_active_serial(const std::optional<std::string>& serial);
    // Removes every record with that serial; an active serial becomes none
    // (the agent session and the listing stay).
    bool remove_device(const std::string& serial);

    std::vector<std::string> online_serials() const;
    bool is_online(const std::string& serial) const;

    // The one reader of device figures, shared by every view that samples.
    DeviceSampler& sampler() { return *sampler_; }

    void notify() { emit changed(); }
    // For a change of `refreshing` or `refresh_error` alone, as when a
    // refresh starts: only what shows them redraws, and the refresh's result
    // comes with the one changed() of that refresh.
    void notify_refreshing() { emit refreshing_changed(); }

signals:
    void changed();
    void refreshing_changed();
    // A write of devices.json failed; the records stand in memory.
    void history_save_failed(const QString& error);

private:
    void forget_agent();

    tarvintel_core::LatestWriter history_writer_;
    DeviceSampler* sampler_;
};

}  // namespace tarvintel_ui
