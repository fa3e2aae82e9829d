#pragma once

#include <QObject>

#include <csignal>
#include <iterator>

#include "base/unique_fd.h"

class QSocketNotifier;

namespace tarvintel_ui::shell {

// Ends the program on SIGTERM (a logout, a shutdown, a task manager), SIGHUP
// (its terminal gone) and SIGINT (Ctrl+C) the way the title bar's ✕ does.
// The handler only writes a byte to a pipe; the event loop reads it and asks
// the application to quit, which closes the windows and ends the loop, so
// main returns and every page ends what it started. One at a time; destroying
// it puts the previous handlers back.
class SignalQuit : public QObject {
public:
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

    explicit SignalQuit(QObject* parent = nullptr);
    ~SignalQuit() override;
    SignalQuit(const SignalQuit&) = delete;
    SignalQuit& operator=(const SignalQuit&) = delete;

    // Whether the handlers are in place (a pipe could be had).
    bool installed() const { return notifier_ != nullptr; }

private:
    void quit_on_signal();

    tarvintel_core::UniqueFd read_end_;
    tarvintel_core::UniqueFd write_end_;
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_[std::size(kSignals)]{};
};

}  // namespace tarvintel_ui::shell
