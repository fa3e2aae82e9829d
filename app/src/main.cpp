#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "process/instance_lock.h"
#include "process/locations.h"
#include "program_run.h"

namespace {

// Held until the program ends; nothing in the data folder is read before it.
// Without the lock the program does not run: a second instance on the folder
// would save over this one's records.
tarvintel_core::InstanceLock lock_data_dir() {
    const auto data_dir = tarvintel_core::data_dir();
    auto lock = tarvintel_core::InstanceLock::acquire(data_dir);
    if (!lock) {
        std::fprintf(stderr, "无法锁定数据文件夹 %s：%s。为免两个实例互相覆盖数据，本次启动退出。\n", data_dir.c_str(),
                     lock.error().fmt().c_str());
        std::exit(1);
    }
    if (!*lock) {
        std::fprintf(stderr, "OstrelinADB助手 已在运行（数据文件夹 %s），本次启动退出。\n", data_dir.c_str());
        std::exit(0);
    }
    return std::move(**lock);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const auto instance = lock_data_dir();
    tarvintel_app::end_program(tarvintel_app::run_window(argc, argv));
}
