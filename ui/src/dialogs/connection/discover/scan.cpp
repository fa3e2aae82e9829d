/*
 * Keeps one process-wide scan seam in a function-local static. set_scan_seam swaps in a new seam,
 * fills any empty function with the lan_scan default, and returns the old one for restoring.
 */
#include "dialogs/connection/discover/scan.h"

#include <utility>

namespace tarvintel_ui::dialogs::discover {
namespace {

ScanSeam& current_seam() {
    static ScanSeam seam;
    return seam;
}

}  // namespace

ScanSeam set_scan_seam(ScanSeam seam) {
    ScanSeam previous = std::move(current_seam());
    current_seam() = std::move(seam);
    if (!current_seam().interfaces) current_seam().interfaces = tarvintel_core::lan_scan::local_ipv4_interfaces;
    if (!current_seam().scan) current_seam().scan = tarvintel_core::lan_scan::scan;
    return previous;
}

const ScanSeam& scan_seam() { return current_seam(); }

}  // namespace tarvintel_ui::dialogs::discover
