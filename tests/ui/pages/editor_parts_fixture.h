/*
 * Swaps in fake directories, a fake file picker and sequential ids before a test and puts the
 * platform defaults back after it. A test sets cameraAnswer or prepares picker, puts a part into
 * window and triggers it, then checks pushed, lastExtra, the toast or the files on disk. The
 * preview and camera routes append to pushed as their pages are built, and the camera page also
 * pops itself once the event loop runs.
 */
#pragma once

#include "core/container/app_container.h"
#include "core/editor/editor_draft.h"
#include "core/platform/platform_services.h"
#include "kit/app_router.h"
#include "kit/app_snack_bar.h"

#include "fake_platform_services.h"
#include "test_support.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <any>
#include <memory>

namespace velmora::test {

// A shown window to put an editor part into, a router whose camera page answers
// with whatever the test sets, and fake platform services over a fresh
// documents folder.
class EditorPartsTest : public ::testing::Test {
protected:
    // First, so it is removed last.
    QTemporaryDir m_folder;

    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English));
        ASSERT_TRUE(m_folder.isValid());
        picker = std::make_shared<FakeFilePicker>();
        PlatformServices::setDirectories(
            std::make_shared<FakeDirectoryService>(m_folder.filePath(QStringLiteral("Documents"))));
        PlatformServices::setFilePicker(picker);
        PlatformServices::setUuid(std::make_shared<SequentialUuidGenerator>());
        router = std::make_unique<AppRouter>(&container, routes());
        router->view()->resize(400, 300);
        router->view()->show();
        router->go(QStringLiteral("/"));
        window.resize(900, 800);
        window.show();
    }

    void TearDown() override {
        // Parts go first, while the router, its view and the fakes they may use are still in
        // place.
        qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        delete router->view();
        PlatformServices::registerDefaults();
    }

    PageContext context() { return PageContext{&container, router.get(), {}}; }
    QString folder(const QString& name) const { return m_folder.filePath(name); }
    // Has to begin with the same Documents folder that SetUp() gives the fake directory service,
    // or the tests would look beside the files written.
    QString mediaFolder(const char* kind) const {
        return m_folder.filePath(QStringLiteral("Documents/velmora/user_data/diary/")) +
               QLatin1String(kind);
    }
    // A folder that was never created gives an empty list too, the same as one without files.
    QStringList filesIn(const char* kind) const {
        return QDir(mediaFolder(kind)).entryList(QDir::Files);
    }

    static QString toastText() {
        auto* toast = AppSnackBarOverlay::current();
        return toast ? toast->panel()->message() : QString();
    }
    // Nullopt means no toast is up, which toastText() cannot tell from a toast with an empty
    // message.
    static std::optional<AppSnackBarTone> toastTone() {
        auto* toast = AppSnackBarOverlay::current();
        return toast ? std::optional(toast->panel()->tone()) : std::nullopt;
    }
    static void clearToast() { delete AppSnackBarOverlay::current(); }

    // What the camera page answers; empty for a page closed without a result.
    std::any cameraAnswer;
    // Locations pushed, with what was handed along.
    QStringList pushed;
    std::any lastExtra;

    // Declared before router, which is given its address, so it is destroyed after it.
    AppContainer container;
    std::shared_ptr<FakeFilePicker> picker;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<EditorDraft> draft = std::make_unique<EditorDraft>(std::nullopt);
    QWidget window;

private:
    std::vector<RouteDefinition> routes() {
        using T = RouteTransition;
        auto plain = [](const PageContext&) -> QWidget* { return new QWidget; };
        auto recording = [this](const PageContext& c) -> QWidget* {
            pushed << c.match.location;
            lastExtra = c.match.extra;
            return new QWidget;
        };
        auto camera = [this](const PageContext& c) -> QWidget* {
            pushed << c.match.location;
            auto* page = new QWidget;
            QPointer<AppRouter> router = c.router;
            // Copied when the page is built: a later change to cameraAnswer reaches only the next
            // camera page.
            std::any answer = cameraAnswer;
            // The zero timer lets the push finish before the pop. With page as its context it is
            // dropped if the page is deleted first, and the QPointer covers a router that is gone
            // by then.
            QTimer::singleShot(0, page, [router, answer] {
                if (router) router->pop(answer);
            });
            return page;
        };
        return {
            {QStringLiteral("/"), {}, T::section, plain},
            {QStringLiteral("/camera"), {}, T::detail, camera},
            {QStringLiteral("/image-preview"), {}, T::detail, recording},
            {QStringLiteral("/video-preview"), {}, T::detail, recording},
        };
    }
};

}  // namespace velmora::test
