#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "adb/runner.h"
#include "base/result.h"

namespace tarvintel_ui::dialogs {

// The keycode of the repeat key held down, 0 when none; shared by the remote
// and each of its repeats.
using HeldKey = std::shared_ptr<std::atomic<uint32_t>>;

inline constexpr std::chrono::milliseconds kKeyRepeatInterval{150};
// Sends after the first one; a key held forever sends 201 events in all.
inline constexpr int kKeyRepeatMax = 200;

// One held key: sends at once, then again `interval` after each send has
// finished while `held` still holds `keycode`, at most kKeyRepeatMax more
// times. Every outcome goes to `on_result` on the UI thread. The repeat
// deletes itself when it ends; destroying it (with its parent) ends it at
// once and drops the outcome of a send in flight.
class KeyRepeat : public QObject {
    Q_OBJECT
public:
    using Send = std::function<tarvintel_core::Result<tarvintel_core::AdbOutput>()>;  // runs on the job pool
    using OnResult = std::function<void(const tarvintel_core::Result<tarvintel_core::AdbOutput>&)>;

    KeyRepeat(QObject* parent, HeldKey held, uint32_t keycode, Send send, OnResult on_result,
              std::chrono::milliseconds interval = kKeyRepeatInterval);

    // Sends the first event.
    void start();

signals:
    void finished();

private:
    void send_once();
    void after_send(const tarvintel_core::Result<tarvintel_core::AdbOutput>& result);
    void finish();

    HeldKey held_;
    uint32_t keycode_;
    Send send_;
    OnResult on_result_;
    std::chrono::milliseconds interval_;
    int sent_ = 0;
};

}  // namespace tarvintel_ui::dialogs
