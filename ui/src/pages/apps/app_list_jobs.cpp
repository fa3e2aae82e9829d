/*
 * Blocking helpers for the apps list that call the core adb and agent functions and return a
 * Result. The All filter chains two package queries, and the agent deployment chains starting a
 * session with listing through it.
 */
#include "pages/apps/app_list_jobs.h"

#include "adb/apps.h"
#include "agent/client.h"
#include "agent/deploy.h"

namespace tarvintel_ui::pages::apps {

using tarvintel_core::PackageFilter;
using tarvintel_core::Result;

Result<PackageList> load_packages_job(const std::string& adb_path, const std::string& serial, AppFilter filter) {
    if (filter == AppFilter::System) return tarvintel_core::adb_list_packages(adb_path, serial, PackageFilter::System);
    auto user = tarvintel_core::adb_list_packages(adb_path, serial, PackageFilter::ThirdParty);
    // The All filter returns here when the third-party query fails, without running the System
    // query.
    if (filter == AppFilter::User || !user) return user;
    auto system = tarvintel_core::adb_list_packages(adb_path, serial, PackageFilter::System);
    if (!system) return system.error();
    // System entries are appended after the third-party ones, so user packages come first in the
    // combined list.
    PackageList both = std::move(*user);
    both.insert(both.end(), std::make_move_iterator(system->begin()), std::make_move_iterator(system->end()));
    return both;
}

Result<AgentDeployment> deploy_agent_job(const std::string& adb_path, const std::string& serial) {
    auto session = tarvintel_core::agent::start(adb_path, serial);
    if (!session) return session.error();
    auto apps = tarvintel_core::agent::list_apps(*session);
    if (!apps) return apps.error();
    // The session reaches the caller only when listing through it also succeeded.
    return AgentDeployment{std::move(*session), std::move(*apps)};
}

}  // namespace tarvintel_ui::pages::apps
