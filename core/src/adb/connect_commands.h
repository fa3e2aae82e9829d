#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "process/runner.h"

// adb's "connect" and "pair" commands for the connection dialogs. Both block
// for up to 30 s per run and judge adb's answer by its text as well as its
// exit code (AdbOutput::succeeded), since adb reports most failures of these
// two commands with exit code 0.
namespace tarvintel_core {

// "HOST:PORT", the host exactly as given: no brackets are added around an
// IPv6 host.
std::string join_address(const std::string& host, uint16_t port);

struct ConnectedAddress {
    std::string address;
    AdbOutput output;
};

// Tries "connect HOST:PORT" for each port in order and returns the first that
// connects. Otherwise the failure of the last port: the runner's error, or
// CommandFailed with adb's exit code and combined text. An empty list fails
// with CommandFailed (-1, "没有可尝试的端口: HOST") without running adb.
Result<ConnectedAddress> run_adb_connect(const std::string& adb_path, const std::string& host,
                                         const std::vector<uint16_t>& ports);

// One "pair HOST:PORT CODE" run: the paired address, or a text ready to be
// shown (the runner's error message, adb's combined text, or "配对失败").
struct PairOutcome {
    bool paired = false;
    std::string text;  // the address when paired, else the failure text

    bool operator==(const PairOutcome&) const = default;
};

PairOutcome run_adb_pair(const std::string& adb_path, const std::string& host, uint16_t port,
                         const std::string& code);

}  // namespace tarvintel_core
