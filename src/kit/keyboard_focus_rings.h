#pragma once

class QWidget;

namespace velmora {

// Gives every button of the application that has no ring of its own a
// visible focus ring while it holds the keyboard focus, and lets Enter press
// the focused button as Space does. A button that paints its own ring marks
// itself with markOwnFocusRing(). Installing twice is harmless.
void installKeyboardFocusRings();

// The button draws its focus ring itself; the shared one stays away.
void markOwnFocusRing(QWidget* widget);

}  // namespace velmora
