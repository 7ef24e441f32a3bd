/*
 * Runs DiaryApp in a real window and follows a theme change from the theme controller through the
 * shared ThemeHub to the widgets. The controller is awaited before a theme is set, so the stored
 * setting has finished loading and cannot mix with the change under test. One test covers the
 * cross-fade, one a theme that cannot be saved, and one how the theme's style sheet is combined
 * with what single widgets set for themselves. ThemeHub is a single instance, so its preset
 * carries over from one window to the next.
 */
#include "program/diary_app.h"

#include "core/settings/settings_providers.h"
#include "kit/app_router.h"
#include "kit/theme_hub.h"
#include "program/app_shell_providers.h"

#include "settings_folder_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace velmora;

TEST(DiaryAppTheme, FollowsTheThemeSettingWithACrossFadeAndStartsAtTheStartLocation) {
    qputenv("VELMORA_START_LOCATION", "/trash");
    QMainWindow window;
    window.resize(1000, 700);
    auto container = std::make_shared<AppContainer>();
    auto* app = new DiaryApp(&window, container);
    window.show();
    // Daylight while the setting loads.
    EXPECT_EQ(ThemeHub::current().preset, DiaryThemePreset::daylight);
    // The location is read from the router in the container, so this shows that the variable
    // reached the real navigation and not just the static helper.
    EXPECT_EQ(container->read(appRouterProvider)->currentLocation(), QStringLiteral("/trash"));
    {
        auto controller = container->read(appThemeControllerProvider);
        test::await(controller->future());
        test::await(controller->setTheme(DiaryThemePreset::night));
    }
    EXPECT_EQ(ThemeHub::current().preset, DiaryThemePreset::night);
    // The fade is a child widget of the window, found by its object name, that exists only while
    // the change is running. It must be there right after setTheme and gone some time later.
    EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("theme-cross-fade")), nullptr);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !window.findChild<QWidget*>(QStringLiteral("theme-cross-fade")); }));
    delete app;
    qunsetenv("VELMORA_START_LOCATION");
}

namespace {
using DiaryAppThemeWrite = test::SettingsFolderTest;
}  // namespace

TEST_F(DiaryAppThemeWrite, AFailedWriteGoesBackToTheShownThemeWithoutDaylightBetween) {
    // Stored before the app is built, so the first load yields night and a fall back to daylight
    // would be noticeable.
    writeRaw(AppThemeStorage::fileName, R"({"theme": "night"})");
    QMainWindow window;
    window.resize(800, 600);
    auto container = std::make_shared<AppContainer>();
    auto* app = new DiaryApp(&window, container);
    window.show();
    auto controller = container->read(appThemeControllerProvider);
    test::await(controller->future());
    ASSERT_EQ(ThemeHub::current().preset, DiaryThemePreset::night);

    std::vector<DiaryThemePreset> published;
    // Connected after the load has finished, so the list holds only what the failed change
    // publishes. Using app as the context ends the connection when app is deleted, before the
    // captured list goes away.
    QObject::connect(&ThemeHub::instance(), &ThemeHub::themeChanged, app,
                     [&] { published.push_back(ThemeHub::current().preset); });
    // Broken only now, because the load above needs the folder to be readable.
    breakFolder();
    EXPECT_ANY_THROW(test::await(controller->setTheme(DiaryThemePreset::hacker)));
    // The new theme is shown before the write is known to succeed, then taken back: hacker first,
    // night second. A reset to the default on the way would add daylight as a third element.
    EXPECT_EQ(published,
              (std::vector<DiaryThemePreset>{DiaryThemePreset::hacker, DiaryThemePreset::night}));
    EXPECT_EQ(ThemeHub::current().preset, DiaryThemePreset::night);
    delete app;
}

// The theme's sheet is given to the stock widgets it styles, not to the whole
// program: painted widgets keep the plain style, labels show the colour their
// palette gives them (an application-wide label rule used to paint every label
// in the text colour), and a sheet a widget sets itself keeps the upper hand.
TEST(DiaryAppTheme, StockWidgetsWearTheThemeWhileLabelsKeepTheirColours) {
    QMainWindow window;
    window.resize(800, 600);
    auto container = std::make_shared<AppContainer>();
    auto* app = new DiaryApp(&window, container);
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    auto* label = new QLabel(QStringLiteral("muted"));
    QPalette muted = label->palette();
    // A colour that is unlikely to occur in a theme, so finding it again later means the label's
    // palette was left alone.
    muted.setColor(QPalette::WindowText, QColor(0x12, 0x34, 0x56));
    label->setPalette(muted);
    auto* coloured = new QLabel(QStringLiteral("own"));
    coloured->setStyleSheet(QStringLiteral("color: #abcdef;"));
    auto* field = new QLineEdit;
    auto* secret = new QLineEdit;
    secret->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    auto* painted = new QWidget;
    auto* area = new QScrollArea;
    area->setWidget(new QWidget);
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(coloured),
                       static_cast<QWidget*>(field), static_cast<QWidget*>(secret), painted,
                       static_cast<QWidget*>(area)})
        layout->addWidget(w);
    window.setCentralWidget(host);
    window.show();
    QCoreApplication::processEvents();

    // Qt wraps a widget's style in QStyleSheetStyle once a style sheet applies to it, so the class
    // name tells whether a sheet reached the widget.
    const auto styleName = [](QWidget* w) {
        return QString::fromLatin1(w->style()->metaObject()->className());
    };
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    EXPECT_NE(styleName(label), QStringLiteral("QStyleSheetStyle"));
    EXPECT_NE(styleName(painted), QStringLiteral("QStyleSheetStyle"));
    EXPECT_EQ(coloured->styleSheet(), QStringLiteral("color: #abcdef;"));
    // Each takes the rules that name its class.
    const QString firstField = field->styleSheet();
    EXPECT_TRUE(firstField.contains(QStringLiteral("QLineEdit:focus")));
    EXPECT_FALSE(firstField.contains(QStringLiteral("QScrollBar")));
    const QString bar = area->verticalScrollBar()->styleSheet();
    EXPECT_TRUE(bar.contains(QStringLiteral("QScrollBar::handle")));
    EXPECT_FALSE(bar.contains(QStringLiteral("QLineEdit")));
    // The combined sheet is the theme's rules for the class followed by the field's own text,
    // compared exactly, so a changed order or an added separator fails here.
    EXPECT_EQ(secret->styleSheet(),
              firstField + QStringLiteral("lineedit-password-character: 8226;"));
    EXPECT_EQ(area->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(area->viewport()->autoFillBackground());
    EXPECT_FALSE(area->widget()->autoFillBackground());

    // Another theme reaches the fields, and what a field set itself stays.
    {
        auto controller = container->read(appThemeControllerProvider);
        test::await(controller->future());
        // Picks a preset that differs from the current one: night becomes hacker, and everything
        // else becomes night. Setting the same preset again would leave nothing to compare.
        const bool night = ThemeHub::current().preset == DiaryThemePreset::night;
        test::await(
            controller->setTheme(night ? DiaryThemePreset::hacker : DiaryThemePreset::night));
    }
    const QString otherField = field->styleSheet();
    EXPECT_NE(otherField, firstField);
    EXPECT_TRUE(otherField.contains(QStringLiteral("QLineEdit:focus")));
    EXPECT_EQ(secret->styleSheet(),
              otherField + QStringLiteral("lineedit-password-character: 8226;"));
    // A sheet the field sets later is its own from then on.
    secret->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // The new text replaces the old 8226 rule instead of being added after it, and the theme's
    // part is still in front.
    EXPECT_EQ(secret->styleSheet(),
              otherField + QStringLiteral("lineedit-password-character: 42;"));
    {
        auto controller = container->read(appThemeControllerProvider);
        // ThemeHub outlives this window, so daylight is set again before the test ends.
        test::await(controller->setTheme(DiaryThemePreset::daylight));
    }
    delete app;
}
