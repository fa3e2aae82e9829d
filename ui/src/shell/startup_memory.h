#pragma once

#include <cstddef>

class QWidget;

// Start-up writes a few megabytes of fresh memory: the heap the window is
// built in and the image its first frame is painted into. Each first write to
// a page is a page fault, a trip into the kernel (on a virtual machine, often
// out to the hypervisor too) that costs far more than the write. The helpers
// here make those pages ready in one system call each. They change nothing a
// caller can see but how soon the pages are there, and do nothing where the
// system cannot.
namespace tarvintel_ui::shell {

// Qt's accessibility bridge connects to the session bus when first asked.
// With no bus, the D-Bus library forks to launch one, and the fork makes
// every page written so far copy-on-write: asked here, before the window is
// built, it forks while the program is small, and pages made ready after it
// stay writable.
void connect_accessibility_early();

// The heap keeps `bytes` spare at its top from now on, and the spare pages are
// made ready: the allocations of the next `bytes` take no page fault.
void prefault_heap(std::size_t bytes);

// The image the window's frames are painted into, sized for the window now
// and its pages made ready, so that the first frame faults in none of them.
void prefault_backing_store(QWidget& window);

}  // namespace tarvintel_ui::shell
