#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tarvintel_ui::shell {

// The page shown in the content area, in creation order.
enum class Route : uint8_t { Devices, Terminal, Files, Apps, Processes, Perf, Mirror, Settings, Log, About };

inline constexpr int kRouteCount = 10;

// The routes the sidebar and the shortcuts ctrl-1 … ctrl-9 select, in key
// order. Mirror has neither.
inline constexpr std::array<Route, 9> kNavigationRoutes = {
    Route::Devices,   Route::Apps, Route::Files,    Route::Perf,  Route::Terminal,
    Route::Processes, Route::Log,  Route::Settings, Route::About,
};

const char* route_label(Route route);
const char* route_icon(Route route);
// "tarvintel_shell::SelectRouteDevices" …; none for Mirror.
std::optional<const char*> route_action_name(Route route);

}  // namespace tarvintel_ui::shell
