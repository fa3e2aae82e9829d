#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adb/sample.h"

class QTimer;

namespace tarvintel_ui {

// Reads device figures for every view that samples a device, so that views
// sampling the same device at their own rates share one adb run: each run
// starts one adb process (a costly start of its own) that reads what all
// its requests asked for together.
//
// A request may wait a little before its run starts: another request for
// the same device that comes in that time joins the run and adds its parts,
// and the run starts when the earliest of their waits is over. A run that
// is already under way takes no one in. The sampler remembers for each
// device which thermal file answered, and reads only that one next time.
// UI thread only.
class DeviceSampler : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const tarvintel_core::SampleReadings&)>;

    explicit DeviceSampler(QObject* parent = nullptr);
    ~DeviceSampler() override;

    // Reads the parts `parts` asks for (its thermal file is the sampler's to
    // choose) from `serial`, starting within `wait_ms` (0: at once, before
    // this returns). `done` gets the run's readings on the UI thread, unless
    // `receiver` is gone by then; the readings hold every part the run read,
    // which may be more than this request asked for. A run whose requesters
    // are all gone before it starts does not start.
    void request(const std::string& adb_path, const std::string& serial, const tarvintel_core::SampleRequest& parts,
                 int wait_ms, QObject* receiver, Done done);

    // A run is waiting to start for `serial`.
    bool waiting(const std::string& serial) const { return waiting_.count(serial) > 0; }

private:
    using Clock = std::chrono::steady_clock;

    struct Waiting {
        std::string adb_path;
        tarvintel_core::SampleRequest parts;
        Clock::time_point due;
        QTimer* timer = nullptr;
        std::vector<std::pair<QPointer<QObject>, Done>> requesters;
    };

    void start(const std::string& serial);

    std::map<std::string, Waiting> waiting_;
    std::map<std::string, std::optional<size_t>> thermal_files_;
};

// A part of a shared run's readings as one view sees it: the run may have read
// it for another view, so it counts only when this view asked for it, and is
// an empty success otherwise.
template <class T>
tarvintel_core::Result<std::optional<T>> part_if_asked(
    const std::optional<tarvintel_core::Result<std::optional<T>>>& part, bool asked) {
    if (asked && part) return *part;
    return std::optional<T>();
}

}  // namespace tarvintel_ui
