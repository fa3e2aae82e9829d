// The actions on the selected process: ending it (after a confirmation) and
// showing its details.
#include "adb/perf.h"
#include "store/app_log.h"
#include "state/app_state.h"
#include "dialogs/common/confirmations.h"
#include "dialogs/common/output_dialog.h"
#include "dialogs/common/view_dialog.h"
#include "state/forward.h"
#include "components/command_output.h"
#include "pages/processes/process_detail.h"
#include "pages/processes/processes_page.h"
#include "state/run_job.h"

namespace tarvintel_ui::pages::processes {

using tarvintel_core::AdbOutput;
using tarvintel_core::Result;
using tarvintel_core::processes::ProcessEntry;

// Walks rows_ for the entry whose pid equals selected_pid_. It gives null when nothing is selected
// or when the selected pid is no longer among the rows, for example after a reload. The pointer is
// into rows_, so it is only good until rows_ is next replaced.
const ProcessEntry* ProcessesPage::selected_row() const {
    if (!selected_pid_) return nullptr;
    for (const ProcessEntry& row : rows_) {
        if (row.pid == *selected_pid_) return &row;
    }
    return nullptr;
}

// Checks in this order: with no selected row, the status line shows a failure; with no active
// device, error_ is set instead. Only when both pass is the confirmation dialog opened.
void ProcessesPage::confirm_kill() {
    const ProcessEntry* row = selected_row();
    if (row == nullptr) {
        status_ = QStringLiteral("请先选择要结束的进程");
        status_failed_ = true;
        render();
        return;
    }
    if (!state_.active_serial) {
        error_ = QStringLiteral("请先连接设备");
        render();
        return;
    }
    // The path, serial, pid and name are copied into the callback when the dialog opens. The kill
    // then goes to the device and process the user confirmed, even if the selection, the device or
    // rows_ change while the dialog is up.
    dialogs::confirm_kill_process(
        this, QString::fromStdString(row->name), static_cast<int32_t>(row->pid),
        guarded(this, [this, adb = state_.adb_path.string(), serial = *state_.active_serial, pid = row->pid,
                       name = row->name](QWidget*) { kill_selected(adb, serial, pid, name); }));
}

// Marks the page busy, shows the pending status and clears the previous output, then renders
// before the job starts. The command text is the label paired with the output, e.g. pid 1234 gives
// "kill -9 1234".
void ProcessesPage::kill_selected(std::string adb, std::string serial, uint32_t pid, std::string name) {
    killing_ = true;
    status_ = QStringLiteral("正在终止进程 %1（PID %2）…").arg(QString::fromStdString(name), QString::number(pid));
    status_failed_ = false;
    output_.reset();
    render();
    const QString command = QStringLiteral("kill -9 %1").arg(pid);
    // The work function holds only moved copies and the pid, not the page. The result reaches the
    // page through the second function.
    run_job(this,
            [adb = std::move(adb), serial = std::move(serial), pid] {
                return tarvintel_core::adb_kill_process(adb, serial, pid);
            },
            [this, command, name = std::move(name), pid](Result<AdbOutput> result) {
                apply_kill_result(std::move(result), command, name, pid);
            });
}

// failed starts true, and only a result with exit code 0 clears it. An error result keeps its
// formatted text as the output. A non-zero exit code keeps the command's own output and logs a
// warning.
void ProcessesPage::apply_kill_result(Result<AdbOutput> result, const QString& command, const std::string& name,
                                      uint32_t pid) {
    killing_ = false;
    bool failed = true;
    if (!result) {
        const QString text = QString::fromStdString(result.error().fmt());
        output_ = std::make_pair(command, text);
        status_ = QStringLiteral("终止失败：%1").arg(text);
        tarvintel_core::app_log(tarvintel_core::LogLevel::Error, "终止进程失败：" + text.toStdString());
    } else {
        output_ = std::make_pair(command, command_output_text(*result));
        if (result->exit_code != 0) {
            status_ = QStringLiteral("终止失败（退出码 %1）").arg(result->exit_code);
            tarvintel_core::app_log(tarvintel_core::LogLevel::Warn,
                                    "终止进程失败（退出码 " + std::to_string(result->exit_code) + "）");
        } else {
            status_ = QStringLiteral("已终止进程 %1（PID %2）").arg(QString::fromStdString(name), QString::number(pid));
            failed = false;
        }
    }
    status_failed_ = failed;
    render();
    // output_ was set on every branch above, so it holds a value here. The output dialog opens by
    // itself only on failure and only while the window is visible.
    if (failed && window() != nullptr && window()->isVisible()) {
        dialogs::open_output_dialog(this, output_->first, output_->second);
    }
    // Reloads whatever the outcome, so a killed process drops out of the list.
    refresh();
}

void ProcessesPage::open_detail() {
    const ProcessEntry* row = selected_row();
    if (row == nullptr) {
        status_ = QStringLiteral("请先选择要查看的进程");
        status_failed_ = true;
        render();
        return;
    }
    dialogs::open_view_dialog(this, QStringLiteral("进程详情"), 460, new ProcessDetail(*row));
}

}  // namespace tarvintel_ui::pages::processes
