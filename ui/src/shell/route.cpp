/*
 * Maps each Route to its sidebar label, icon name and shortcut action name through one table. The
 * table is indexed by the route's enum value. Mirror's action is null, and route_action_name
 * reports it as no value.
 */
#include "shell/route.h"

namespace tarvintel_ui::shell {
namespace {

struct RouteInfo {
    const char* label;
    const char* icon;
    const char* action;
};

// The rows must follow the order of the Route enum, because info() looks rows up by the enum's
// integer value.
constexpr RouteInfo kRoutes[kRouteCount] = {
    {"设备", "hard-drive", "tarvintel_shell::SelectRouteDevices"},
    {"终端", "square-terminal", "tarvintel_shell::SelectRouteTerminal"},
    {"文件", "folder", "tarvintel_shell::SelectRouteFiles"},
    {"应用", "layout-dashboard", "tarvintel_shell::SelectRouteApps"},
    {"进程", "cpu", "tarvintel_shell::SelectRouteProcesses"},
    {"性能", "chart-pie", "tarvintel_shell::SelectRoutePerf"},
    {"投屏", "frame", nullptr},
    {"设置", "settings", "tarvintel_shell::SelectRouteSettings"},
    {"日志", "file-text", "tarvintel_shell::SelectRouteLog"},
    {"关于", "info", "tarvintel_shell::SelectRouteAbout"},
};

const RouteInfo& info(Route route) { return kRoutes[static_cast<int>(route)]; }

}  // namespace

const char* route_label(Route route) { return info(route).label; }
const char* route_icon(Route route) { return info(route).icon; }

// A null action becomes nullopt, so callers have to check before dereferencing. AppShell can
// dereference safely only because it iterates kNavigationRoutes.
std::optional<const char*> route_action_name(Route route) {
    if (info(route).action == nullptr) return std::nullopt;
    return info(route).action;
}

}  // namespace tarvintel_ui::shell
