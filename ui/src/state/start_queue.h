#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace tarvintel_ui {

// Work a view starts at its creation that nothing on screen needs yet:
// child processes, loops, background indexes, files to read. While the shell
// creates its pages it collects this work in a StartQueue and runs it, in
// the order of creation, just after the window's first frame; a view
// created outside such a collection (standing alone) starts at once.
// UI thread only.
void start_soon(QObject* context, std::function<void()> start);

class StartQueue {
public:
    // While it lives, start_soon on this thread adds to `queue`.
    class Collecting {
    public:
        explicit Collecting(StartQueue& queue);
        ~Collecting();
        Collecting(const Collecting&) = delete;
        Collecting& operator=(const Collecting&) = delete;

    private:
        StartQueue* outer_;
    };

    bool pending() const { return !starts_.empty(); }
    // Runs what was collected, in order, skipping starts whose context is
    // gone; a later call finds nothing left to run.
    void run();

private:
    friend void start_soon(QObject* context, std::function<void()> start);

    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> starts_;
};

}  // namespace tarvintel_ui
