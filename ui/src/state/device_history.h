#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adb/connect_commands.h"

// Every change of the stored device history. Each changes the records at
// once; those that save write devices.json on the history's writer thread
// (a failure to save is reported by the state, or only logged where said)
// and notify the state once.
namespace tarvintel_ui {

class AppState;

// A row click on an online device: selects it (when a record has it) and
// writes the whole history.
void select_and_save(AppState& state, const std::string& serial);

// The device edit dialog's save: the first record of `serial` takes the name
// and the group (none removes them). A serial without a record changes
// nothing, and the history is written all the same.
void edit_device_record(AppState& state, const std::string& serial, std::optional<std::string> name,
                        std::optional<std::string> group);

// Removes every record of `serial`; a connected device stays connected and
// is listed again, as a new record, at the next refresh.
void delete_device_record(AppState& state, const std::string& serial);

// Removes every record and writes the empty history. The listing and the
// active device stay, and the devices listed now come back at once as fresh
// records, as the next refresh would bring them, kept in memory.
void clear_device_history(AppState& state);

// A connect of `address` went through at `now` (seconds since 1970): its
// record, appended when missing, becomes a network device with that
// last_connected, named `name` when one is given. In memory only: nothing is
// written or notified.
void stamp_connection(AppState& state, const std::string& address, const std::optional<std::string>& name, int64_t now);

// A connect from the connect or pairing dialog went through: the address is
// stamped as connected now, the history written (a failure only logged),
// the state notified and the device list refreshed, silently.
void remember_connected(AppState& state, const std::string& address);

// An address the discover dialog connected, with the name to remember it by.
struct DiscoveredConnection {
    std::string address;
    std::optional<std::string> name;
};

// The end of a discover dialog's connect run: each address stamped as
// connected at `now`, the listing that followed merged as a refresh merges
// one (a failed listing becomes the refresh error), the history written (a
// failure only logged) and the state notified.
void remember_discovered(AppState& state, const std::vector<DiscoveredConnection>& connected,
                         const tarvintel_core::DeviceListing& listing, int64_t now);

}  // namespace tarvintel_ui
