#pragma once

#include <string>
#include <utility>
#include <vector>

#include "agent/records.h"
#include "base/result.h"
#include "device/apps.h"
#include "pages/apps/app_row.h"
#include "state/agent_session.h"

// The background work of the apps list; each runs on the job pool with its
// own copies and touches nothing of the UI.
namespace tarvintel_ui::pages::apps {

using PackageList = std::vector<tarvintel_core::apps::InstalledPackage>;
using AgentList = std::vector<tarvintel_core::agent::AgentApp>;

// The package manager's list for a filter: User the third-party packages,
// System the system ones, All both queries, third-party first; the first
// failing query's error otherwise.
tarvintel_core::Result<PackageList> load_packages_job(const std::string& adb_path, const std::string& serial,
                                                      AppFilter filter);

struct AgentDeployment {
    AgentSession session;
    AgentList apps;
};

// Starts the agent, then lists through it; a failing list drops the session
// (the agent keeps running on the device).
tarvintel_core::Result<AgentDeployment> deploy_agent_job(const std::string& adb_path, const std::string& serial);

}  // namespace tarvintel_ui::pages::apps
