#pragma once

class QWidget;

// The keyboard focus ring: a ring in the palette's `ring` colour drawn just
// outside the widget that has the focus, shown only while the keyboard is in
// use. A mouse press hides it, so a clicked button keeps no ring; the next
// key press shows it again. Text inputs are left out: their border takes the
// ring colour whenever they have the focus. A widget that marks its focus
// itself (a list painting its current row) sets the property
// "paintsOwnFocus" and asks keyboard_focus_shown() while it paints.
namespace tarvintel_ui::theme {

// How far the ring reaches beyond the widget's edges: a container that clips
// (a scroll area's content) keeps this much room around its controls.
inline constexpr int kFocusRingOutset = 3;

// Installs the ring for the whole application; later calls do nothing.
void install_focus_ring();

// Whether `widget` has the focus and the keyboard was used last.
bool keyboard_focus_shown(const QWidget* widget);

// The widget the ring is drawn around, or null when none is shown (tests).
QWidget* focus_ring_target();

}  // namespace tarvintel_ui::theme
