#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "device/apps.h"
#include "state/agent_session.h"

// The background work of the app detail dialog: through the device agent
// when a session is given, else over adb.
namespace tarvintel_ui::pages::apps {

struct AppDetailData {
    std::optional<std::string> version_name;
    std::optional<uint64_t> version_code;
    std::optional<uint32_t> uid;
    std::vector<tarvintel_core::apps::PermissionState> permissions;
};

// With an agent, its details (every requested permission) and no fallback;
// without one, the package dump's versions, uid and runtime permissions.
tarvintel_core::Result<AppDetailData> load_app_details(const std::string& adb_path,
                                                       const std::optional<AgentSession>& agent,
                                                       const std::string& serial, const std::string& package);

// What a permission change that ran left: the output for "查看输出" and,
// when the device refused it (pm exited non-zero), what adb said of it.
struct PermissionChange {
    QString output;
    std::optional<QString> refusal;
};

// Grants or revokes through the agent ("助手：" and its output); when that
// fails, logs a warning and does it over adb. Fails only when adb did not run.
tarvintel_core::Result<PermissionChange> change_permission(const std::string& adb_path,
                                                           const std::optional<AgentSession>& agent,
                                                           const std::string& serial, const std::string& package,
                                                           const std::string& permission, bool grant);

}  // namespace tarvintel_ui::pages::apps
