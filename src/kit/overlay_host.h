#pragma once

class QWidget;

namespace velmora {

// Toasts and dialogs cover the screens of a window, not whatever a screen puts
// above them (a lock screen): such a screen marks the layer under it as the
// overlay host, and overlays go into that layer, hidden and out of reach
// together with it.
void setOverlayHost(QWidget* layer);
bool isOverlayHost(const QWidget* widget);

// Where an overlay for context goes: the nearest host around it, else the
// host its window holds, else the window.
QWidget* overlayHostFor(QWidget* context);

}  // namespace velmora
