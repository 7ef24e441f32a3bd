/*
 * Supplies the two things the router is built with: the table that ties each path to a page
 * builder, and the page for a location that matched nothing. The table is plain data made anew on
 * each call. The error page shows the location it was given and leads back to "/" through the
 * router found in its context.
 */
#include "program/app_routes.h"

#include "kit/action_button.h"
#include "core/localization/app_strings.h"
#include "kit/theme_hub.h"
#include "kit/themed_shell_background.h"
#include "ui/pages/route_pages.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

std::vector<RouteDefinition> appRouteTable() {
    using T = RouteTransition;
    // Each row holds a path, a second path, a transition and the function that creates the page.
    // The second path is empty except for "/trash/preview", which names "/trash". A new page needs
    // its row here, or its location ends at the error page.
    return {
        {QStringLiteral("/"), {}, T::section, createHomePage},
        {QStringLiteral("/timeline"), {}, T::section, createTimelinePage},
        {QStringLiteral("/editor"), {}, T::section, createEditorPage},
        {QStringLiteral("/settings"), {}, T::section, createSettingsPage},
        {QStringLiteral("/trash"), {}, T::section, createTrashPage},
        {QStringLiteral("/trash/preview"), QStringLiteral("/trash"), T::detail, createTrashPreviewPage},
        {QStringLiteral("/migration"), {}, T::detail, createMigrationPage},
        {QStringLiteral("/camera"), {}, T::detail, createCameraCapturePage},
        {QStringLiteral("/video-preview"), {}, T::detail, createVideoPreviewPage},
        {QStringLiteral("/image-preview"), {}, T::detail, createImagePreviewPage},
        {QStringLiteral("/look-back"), {}, T::section, createLookBackPage},
    };
}

QWidget* routeErrorPage(const PageContext& context) {
    // Created without a parent, so whoever receives the page has to take ownership; the labels and
    // the button belong to the page and go with it.
    auto* page = new ThemedShellBackground;
    page->setObjectName(QStringLiteral("route-error-page"));
    const DiaryTheme& t = ThemeHub::current();
    auto* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(14);
    auto* code = new QLabel(QStringLiteral("404"), page);
    code->setFont(t.text.displaySmall.font());
    code->setAlignment(Qt::AlignCenter);
    auto* where = new QLabel(context.match.location, page);
    where->setFont(t.text.bodyMedium.font());
    where->setAlignment(Qt::AlignCenter);
    where->setTextFormat(Qt::PlainText);
    auto* home = new ActionButton(QString(), page);
    home->setLabelSource([] { return AppStrings::current().homeNav(); });
    home->setObjectName(QStringLiteral("route-error-home-button"));
    home->setGlyph(AppGlyph::houseFilled);
    // The press comes after this function has returned, so the lambda copies the pointer instead
    // of holding on to the context reference. With a null router the button does nothing.
    AppRouter* router = context.router;
    home->setOnPressed([router] {
        if (router) router->go(QStringLiteral("/"));
    });
    layout->addWidget(code);
    layout->addWidget(where);
    layout->addWidget(home, 0, Qt::AlignHCenter);
    return page;
}

}  // namespace velmora
