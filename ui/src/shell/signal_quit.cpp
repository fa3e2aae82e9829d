/*
 * Turns the configured termination signals into an ordinary application quit by way of a
 * self-pipe. The signal handler only writes one byte to a non-blocking pipe. A QSocketNotifier on
 * the read end wakes the event loop, which drains the pipe and calls QCoreApplication::quit. The
 * constructor saves the previous signal actions, and the destructor puts them back and clears the
 * shared descriptor. If the pipe cannot be created, the constructor returns before installing any
 * handler.
 */
#include "shell/signal_quit.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <iterator>

namespace tarvintel_ui::shell {
namespace {

// The pipe's writing end for the handler; -1 while no SignalQuit lives.
std::atomic<int> wake_fd{-1};
// The handler reads wake_fd, which is only allowed in a signal handler if the atomic is lock-free.
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// Only what is safe in a handler: one write, errno kept. A full pipe
// already holds a wake-up.
void wake_event_loop(int) {
    // errno is saved because write can change it, and the code the signal interrupted may still
    // read errno.
    const int saved_errno = errno;
    const int fd = wake_fd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = 1;
        // The result is ignored. Because the pipe is non-blocking, a full pipe makes the write
        // fail instead of block, and a wake-up byte is already waiting in that case.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved_errno;
}

}  // namespace

SignalQuit::SignalQuit(QObject* parent) : QObject(parent) {
    int fds[2];
    // O_CLOEXEC keeps child processes from inheriting the pipe. O_NONBLOCK keeps both the
    // handler's write and the drain loop from blocking.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_end_ = tarvintel_core::UniqueFd(fds[0]);
    write_end_ = tarvintel_core::UniqueFd(fds[1]);
    notifier_ = new QSocketNotifier(read_end_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalQuit::quit_on_signal);
    // The descriptor is published before any handler is installed, so a signal arriving right
    // after sigaction finds it.
    wake_fd.store(write_end_.get());

    struct sigaction action {};
    action.sa_handler = wake_event_loop;
    // Every signal is blocked while the handler runs. SA_RESTART lets system calls interrupted by
    // the signal resume.
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
}

SignalQuit::~SignalQuit() {
    if (!installed()) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
    // The descriptor is cleared only after the old actions are restored, so a handler still
    // running sees either a valid descriptor or -1.
    wake_fd.store(-1);
}

void SignalQuit::quit_on_signal() {
    char drained[64];
    // Reading until the pipe is empty collapses several signals into a single quit. The
    // non-blocking read ends the loop when nothing is left.
    while (::read(read_end_.get(), drained, sizeof drained) > 0) {
    }
    QCoreApplication::quit();
}

}  // namespace tarvintel_ui::shell
