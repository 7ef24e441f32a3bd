/*
 * Checks where overlays are placed when a window marks one of its layers as their host. Any widget
 * of the window leads to that layer, even one outside it, and toasts and dialogs become its
 * children. They therefore hide and return with the layer.
 */
#include "kit/overlay_host.h"
#include "kit/app_snack_bar.h"
#include "kit/confirmation_dialog.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A window whose screens lie in a marked layer, with a bar beside them and a
// cover above them.
struct LayeredWindow {
    // Later siblings lie above earlier ones, so the cover is above the bar and the bar above the
    // layer. The window is shown last, which shows all of them with it.
    LayeredWindow() {
        window.resize(800, 600);
        layer = new QWidget(&window);
        layer->setGeometry(0, 0, 800, 560);
        setOverlayHost(layer);
        screen = new QWidget(layer);
        bar = new QWidget(&window);
        bar->setGeometry(0, 560, 800, 40);
        cover = new QWidget(&window);
        cover->setGeometry(window.rect());
        window.show();
    }
    QWidget window;
    QWidget* layer;
    QWidget* screen;
    QWidget* bar;
    QWidget* cover;
};

}  // namespace

TEST(OverlayHost, OverlaysOfEveryPartOfTheWindowGoIntoTheMarkedLayer) {
    LayeredWindow w;
    for (QWidget* context : {w.screen, w.layer, w.bar, static_cast<QWidget*>(&w.window)}) {
        EXPECT_EQ(overlayHostFor(context), w.layer) << context->metaObject()->className();
    }
    // Without a marked layer the top window itself is the host.
    QWidget plain;
    auto* inside = new QWidget(&plain);
    EXPECT_EQ(overlayHostFor(inside), &plain);
    EXPECT_EQ(overlayHostFor(nullptr), nullptr);

    showAppSnackBar(w.bar, QStringLiteral("Saved"), AppSnackBarTone::success);
    EXPECT_EQ(AppSnackBarOverlay::current()->parentWidget(), w.layer);
    auto asking =
        showConfirmationDialog(w.screen, QStringLiteral("Delete?"), QStringLiteral("Sure"),
                               QStringLiteral("Delete"), QStringLiteral("Cancel"));
    // The dialog exists as soon as the call returns, since the coroutine runs up to its first wait
    // before handing back the task.
    auto* dialog = w.window.findChild<ConfirmationDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), w.layer);
    EXPECT_EQ(dialog->geometry(), w.layer->rect());
    // Hidden with the layer, back with it.
    w.layer->hide();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(AppSnackBarOverlay::current()->isVisible());
    w.layer->show();
    EXPECT_TRUE(dialog->isVisible());
    // Ends the open question while the dialog and its task are both alive.
    dialog->finish(false);
}
