#include "kit/action_button.h"
#include "kit/diary_theme.h"
#include "kit/pill.h"
#include "kit/theme_hub.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace velmora;

namespace {

struct Control {
    const char* name;
    std::function<QAbstractButton*(QWidget*, int*)> make;
};

const std::vector<Control>& controls() {
    static const std::vector<Control> list = {
        {"pill",
         [](QWidget* parent, int* presses) {
             auto* pill = new Pill(QStringLiteral("Today"), parent);
             pill->setOnPressed([presses] { ++*presses; });
             return pill;
         }},
        {"button",
         [](QWidget* parent, int* presses) {
             auto* button = new ActionButton(QStringLiteral("Save"), parent);
             button->setOnPressed([presses] { ++*presses; });
             return button;
         }},
    };
    return list;
}

}  // namespace

TEST(FocusRing, KitControlsShowKeyboardFocusInEveryThemeAndPressOnEnterAndSpace) {
    const DiaryThemePreset before = ThemeHub::current().preset;
    for (const DiaryThemePreset preset : {DiaryThemePreset::daylight, DiaryThemePreset::hacker}) {
        ThemeHub::instance().publish(buildDiaryTheme(preset));
        for (const Control& c : controls()) {
            SCOPED_TRACE(c.name);
            QWidget window;
            int presses = 0;
            QAbstractButton* control = c.make(&window, &presses);
            control->move(20, 20);
            control->resize(control->sizeHint());
            window.resize(300, 200);
            window.show();
            QApplication::setActiveWindow(&window);
            control->clearFocus();
            ASSERT_FALSE(control->hasFocus());
            const QImage unfocused = control->grab().toImage();
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(control->hasFocus());
            EXPECT_NE(control->grab().toImage(), unfocused) << "no visible focus ring";
            QTest::keyClick(control, Qt::Key_Return);
            QTest::keyClick(control, Qt::Key_Enter);
            QTest::keyClick(control, Qt::Key_Space);
            EXPECT_EQ(presses, 3);
        }
    }
    ThemeHub::instance().publish(buildDiaryTheme(before));
}
