#pragma once

#include "agent/records.h"

namespace tarvintel_ui {

// The running device agent of the active device, as the apps page hands it
// over: where it answers and the token it expects.
using AgentSession = tarvintel_core::agent::AgentSession;

}  // namespace tarvintel_ui
