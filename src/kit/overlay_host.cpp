#include "kit/overlay_host.h"

#include <QVariant>
#include <QWidget>

namespace velmora {
namespace {
constexpr const char* kOverlayHost = "velmoraOverlayHost";
}  // namespace

void setOverlayHost(QWidget* layer) {
    if (layer) layer->setProperty(kOverlayHost, true);
}

bool isOverlayHost(const QWidget* widget) {
    return widget && widget->property(kOverlayHost).toBool();
}

QWidget* overlayHostFor(QWidget* context) {
    if (!context) return nullptr;
    for (QWidget* w = context; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (isOverlayHost(w)) return w;
    }
    QWidget* window = context->window();
    // A context outside the layer (the window itself, a bar beside the pages)
    // still must not cover what lies above the layer.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (isOverlayHost(w) && w->window() == window) return w;
    }
    return window;
}

}  // namespace velmora
