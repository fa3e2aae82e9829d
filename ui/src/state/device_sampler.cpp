/*
 * Batches sample requests by serial. request either joins the run waiting for that serial or opens
 * one with its own single-shot timer. start removes the run from waiting_, starts one adb_sample
 * job with the merged parts, and passes the readings to each requester whose receiver is still
 * alive. thermal_files_ carries the thermal file reported by one run into the next run for the
 * same serial.
 */
#include "state/device_sampler.h"

#include <QTimer>

#include <algorithm>

#include "state/run_job.h"

namespace tarvintel_ui {
using tarvintel_core::SampleReadings;
using tarvintel_core::SampleRequest;

DeviceSampler::DeviceSampler(QObject* parent) : QObject(parent) {}

DeviceSampler::~DeviceSampler() = default;

void DeviceSampler::request(const std::string& adb_path, const std::string& serial, const SampleRequest& parts,
                            int wait_ms, QObject* receiver, Done done) {
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(std::max(wait_ms, 0));
    // try_emplace creates the run, with its due time and timer, only for the first request; a
    // later request finds it and adds its adb path, parts and requester.
    auto [found, added] = waiting_.try_emplace(serial);
    Waiting& run = found->second;
    if (added) {
        run.due = due;
        run.timer = new QTimer(this);
        run.timer->setSingleShot(true);
        connect(run.timer, &QTimer::timeout, this, [this, serial] { start(serial); });
    }
    run.adb_path = adb_path;
    run.parts.add_parts(parts);
    run.requesters.emplace_back(receiver, std::move(done));
    if (wait_ms <= 0) {
        start(serial);
        return;
    }
    // The run keeps the earliest due time: a run due in 500 ms that a 200 ms request joins
    // restarts its timer with about 200 ms left.
    run.due = std::min(run.due, due);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(run.due - Clock::now());
    run.timer->start(static_cast<int>(std::max<int64_t>(left.count(), 0)));
}

void DeviceSampler::start(const std::string& serial) {
    const auto found = waiting_.find(serial);
    if (found == waiting_.end()) return;
    // The run is moved out and erased before its job starts, so a request that arrives during the
    // run opens a new waiting run instead of joining this one.
    Waiting run = std::move(found->second);
    waiting_.erase(found);
    run.timer->deleteLater();
    std::erase_if(run.requesters, [](const auto& requester) { return requester.first.isNull(); });
    if (run.requesters.empty()) return;
    // operator[] inserts an empty choice for a serial that has not been sampled before.
    run.parts.temperature_file = thermal_files_[serial];
    run_job(
        this,
        [adb_path = run.adb_path, serial, parts = run.parts] {
            return tarvintel_core::adb_sample(adb_path, serial, parts);
        },
        [this, serial, requesters = std::move(run.requesters)](const SampleReadings& readings) {
            thermal_files_[serial] = readings.temperature_file;
            for (const auto& [receiver, done] : requesters) {
                if (!receiver.isNull()) done(readings);
            }
        });
}

}  // namespace tarvintel_ui
