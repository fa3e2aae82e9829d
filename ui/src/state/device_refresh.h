#pragma once

#include "adb/connect_commands.h"

namespace tarvintel_ui {

class AppState;

using tarvintel_core::DeviceListing;

// Whether merging a listing writes its outcome to the application log.
enum class RefreshLog { Silent, Logged };

// Marks the state refreshing and clears the last refresh error, announced
// through refreshing_changed.
void mark_refreshing(AppState& state);

// Merges a listing into the state (or stores its error text) and notifies
// once. Logged, the outcome reads "设备刷新完成，当前活动设备：{}",
// "设备刷新完成，无已连接设备" or "刷新设备失败：{}".
void apply_refresh_result(AppState& state, const DeviceListing& result, RefreshLog log);

// Applies a listing taken outside start_refresh (after a connect or a
// reconnect) as apply_refresh_result does. It is newer than the listing of
// any refresh still running, so that refresh is dropped when it ends.
void apply_listing_taken_now(AppState& state, const DeviceListing& result, RefreshLog log);

// Lists the devices of `state` again in the background and returns at once:
// marks the state refreshing, lists the devices through adb and applies the
// result as apply_refresh_result does. Saves no devices.json and shows
// nothing. Only the refresh asked for last is applied: an earlier one that
// ends before or after it is dropped, its error as well, so `refreshing`
// stays set until the last one ends. A result arriving after `state` is gone
// is dropped; one arriving after the view that asked is gone still reaches
// the state.
void start_refresh(AppState& state, RefreshLog log);

}  // namespace tarvintel_ui
