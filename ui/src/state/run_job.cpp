#include "state/run_job.h"

namespace tarvintel_ui {

QThreadPool& job_pool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(16);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

}  // namespace tarvintel_ui
