/*
 * Worker functions for the app details dialog, meant to run off the UI thread. Each one tries the
 * agent session when there is one. load_app_details returns an agent error as it is, while
 * change_permission logs the error and falls back to adb. A non-zero adb exit code in a change
 * becomes a refusal that still carries the command output, not an error.
 */
#include "pages/apps/app_detail_jobs.h"

#include "adb/apps.h"
#include "agent/client.h"
#include "components/command_output.h"
#include "store/app_log.h"

namespace tarvintel_ui::pages::apps {

using tarvintel_core::Result;

Result<AppDetailData> load_app_details(const std::string& adb_path, const std::optional<AgentSession>& agent,
                                       const std::string& serial, const std::string& package) {
    if (agent) {
        auto details = tarvintel_core::agent::app_details(*agent, package);
        // No adb fallback here: an agent failure becomes the load's error.
        if (!details) return details.error();
        return AppDetailData{std::move(details->version_name), details->version_code, details->uid,
                             std::move(details->permissions)};
    }
    const auto dump = tarvintel_core::adb_dumpsys_package(adb_path, serial, package);
    if (!dump) return dump.error();
    // The version fields and the permissions are parsed separately from the same dumpsys text.
    const tarvintel_core::apps::DumpsysAppDetails parsed = tarvintel_core::apps::parse_dumpsys_package(*dump);
    return AppDetailData{parsed.version_name, parsed.version_code, parsed.uid,
                         tarvintel_core::apps::parse_runtime_permissions(*dump)};
}

Result<PermissionChange> change_permission(const std::string& adb_path, const std::optional<AgentSession>& agent,
                                           const std::string& serial, const std::string& package,
                                           const std::string& permission, bool grant) {
    if (agent) {
        const auto output = tarvintel_core::agent::set_permission(*agent, package, permission, grant);
        // Agent output is prefixed with "助手：", so it can be told apart from adb output in the
        // output view.
        if (output) return PermissionChange{QStringLiteral("助手：") + QString::fromStdString(*output), std::nullopt};
        // After logging, control falls through to the adb commands below.
        tarvintel_core::app_log(tarvintel_core::LogLevel::Warn, "助手设置权限失败，回退 adb：" + output.error().fmt());
    }
    const auto ran = grant ? tarvintel_core::adb_grant_permission(adb_path, serial, package, permission)
                           : tarvintel_core::adb_revoke_permission(adb_path, serial, package, permission);
    if (!ran) return ran.error();
    PermissionChange change{components::command_output_text(*ran), std::nullopt};
    // A non-zero exit is reported as a refusal, and the output is still returned. For example,
    // exit code 1 with no command words gives "退出码 1".
    if (ran->exit_code != 0) {
        const QString words = components::command_words(*ran);
        change.refusal = words.isEmpty() ? QStringLiteral("退出码 %1").arg(ran->exit_code) : words;
    }
    return change;
}

}  // namespace tarvintel_ui::pages::apps
