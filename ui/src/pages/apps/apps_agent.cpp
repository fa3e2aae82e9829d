// The device agent control of the apps page: deploy and stop.
#include "agent/client.h"
#include "agent/image.h"
#include "store/app_log.h"
#include "state/app_state.h"
#include "pages/apps/apps_page.h"
#include "state/run_job.h"

namespace tarvintel_ui::pages::apps {

using tarvintel_core::LogLevel;
using tarvintel_core::Result;

// Setting Deploying and loading_ before the job starts lets the top bar disable the deploy button
// and show its spinner. The result comes back later through the callback.
void AppsPage::enable_agent() {
    const std::optional<std::string> serial = require_device();
    if (!serial) return;
    state_.agent_status = AgentStatus::Deploying;
    state_.notify();
    error_.reset();
    set_status(QStringLiteral("正在部署助手…"));
    loading_ = true;
    refresh();
    run_job(this, [adb = state_.adb_path.string(), serial = *serial] { return deploy_agent_job(adb, serial); },
            [this, serial = *serial](Result<AgentDeployment> result) {
                // An agent of the device selected before belongs to no page now.
                if (state_.active_serial != serial) return;
                if (result) {
                    // The deployment brings its own app list, so no separate list load follows a
                    // successful deploy.
                    apply_agent_ready(std::move(*result));
                } else {
                    apply_agent_failed(result.error());
                }
            });
}

void AppsPage::apply_agent_ready(AgentDeployment deployment) {
    state_.agent_session = std::move(deployment.session);
    state_.agent_status = AgentStatus::Ready;
    state_.notify();
    from_agent_ = true;
    loading_ = false;
    set_rows_from_agent(deployment.apps);
    error_.reset();
    set_status(QStringLiteral("助手已就绪，当前分段 %1 个应用").arg(rows_.size()));
    refresh_rows();
    refresh();
}

// Only the status, the error and loading_ change here; any session and rows already in place are
// kept.
void AppsPage::apply_agent_failed(const tarvintel_core::CoreError& error) {
    state_.agent_status = AgentStatus::Failed;
    state_.notify();
    loading_ = false;
    const std::string text = error.fmt();
    error_ = QString::fromStdString(text);
    // Without the image nothing ran on the device, so it has no log to read.
    if (tarvintel_core::agent::embedded_image()) error_ = *error_ + QStringLiteral("（可查看设备日志 /data/local/tmp/agent.log）");
    set_status(QStringLiteral("助手部署失败"), true);
    tarvintel_core::app_log(LogLevel::Error, "助手部署失败：" + text);
    refresh();
}

void AppsPage::disable_agent() {
    const std::optional<std::string> serial = state_.active_serial;
    if (!serial) return;
    set_status(QStringLiteral("正在停用助手…"));
    refresh();
    // The stop job returns nothing, so the callback has no outcome to check and always clears the
    // session.
    run_job(this, [adb = state_.adb_path.string(), serial = *serial] { tarvintel_core::agent::stop(adb, serial); },
            [this] { apply_agent_stopped(); });
}

void AppsPage::apply_agent_stopped() {
    state_.agent_session.reset();
    state_.agent_status = AgentStatus::NotDeployed;
    state_.notify();
    from_agent_ = false;
    set_status(QStringLiteral("已停用助手"));
    // With the session gone, reload() lists the apps through adb for the current filter tab.
    reload();
}

}  // namespace tarvintel_ui::pages::apps
