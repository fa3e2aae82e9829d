#pragma once

namespace tarvintel_test {

// Keeps the system adb out of reach for the whole test run: the build-time
// tool folder is forgotten and PATH starts with a folder whose `adb` only
// refuses, so a lookup that falls back to the bare name starts no server.
void keep_system_adb_out_of_reach();

}  // namespace tarvintel_test
