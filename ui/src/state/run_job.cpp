/*
 * Holds the shared job pool, created once on first use and never deleted, and the logging of an
 * exception that ends a job, called from start_job's catch block.
 */
#include "state/run_job.h"

#include "base/exception_text.h"
#include "store/app_log.h"

namespace tarvintel_ui {

QThreadPool& job_pool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(16);
        // Threads left idle for 30000 ms are released.
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

namespace detail {

std::string report_job_exception() {
    std::string text = "后台任务出错：" + tarvintel_core::current_exception_text();
    tarvintel_core::app_log(tarvintel_core::LogLevel::Error, text);
    return text;
}

}  // namespace detail

}  // namespace tarvintel_ui
