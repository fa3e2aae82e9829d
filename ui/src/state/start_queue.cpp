#include "state/start_queue.h"

namespace tarvintel_ui {
namespace {

StartQueue* collecting = nullptr;

}  // namespace

void start_soon(QObject* context, std::function<void()> start) {
    if (collecting == nullptr) {
        start();
        return;
    }
    collecting->starts_.emplace_back(context, std::move(start));
}

StartQueue::Collecting::Collecting(StartQueue& queue) : outer_(collecting) { collecting = &queue; }

StartQueue::Collecting::~Collecting() { collecting = outer_; }

void StartQueue::run() {
    // A start may itself create views; they start at once.
    auto starts = std::exchange(starts_, {});
    for (auto& [context, start] : starts) {
        if (context) start();
    }
}

}  // namespace tarvintel_ui
