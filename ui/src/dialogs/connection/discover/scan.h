#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "net/lan_scan.h"

// What the discover dialog asks of the local network for its subnet scan:
// the usable interfaces (read at opening) and the scan itself.
namespace tarvintel_ui::dialogs::discover {

struct ScanSeam {
    using Interfaces = std::function<std::vector<tarvintel_core::lan_scan::LocalInterface>()>;
    using Scan = std::function<std::vector<tarvintel_core::lan_scan::Ipv4Address>(
        std::chrono::milliseconds timeout, std::atomic<size_t>& done, std::atomic<size_t>& total)>;

    Interfaces interfaces = tarvintel_core::lan_scan::local_ipv4_interfaces;
    Scan scan = tarvintel_core::lan_scan::scan;
};

// The machine's interfaces and lan_scan::scan by default. Tests put their
// own in (probing only loopback); returns the previous seam.
ScanSeam set_scan_seam(ScanSeam seam);
const ScanSeam& scan_seam();

}  // namespace tarvintel_ui::dialogs::discover
