/*
 * Checks that keyboard focus can be seen on buttons and that keys press them. Controls with a ring
 * of their own are compared as pictures with and without focus, under two themes. Other buttons
 * get a shared ring from installKeyboardFocusRings, which is tested by moving the focus with Tab,
 * Backtab and the mouse. The theme hub belongs to the whole process, so the first test publishes
 * the earlier preset again at its end.
 */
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

// A named way to build one control under a parent. The handler set by make keeps the int pointer
// and adds one to it at each press, so the counter must live as long as presses can come.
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
            // A widget has focus only while its window is the active one, so without this the
            // hasFocus checks could fail.
            QApplication::setActiveWindow(&window);
            // Activating a window may hand the focus to a child. Clearing it makes the first
            // picture one without a ring.
            control->clearFocus();
            ASSERT_FALSE(control->hasFocus());
            const QImage unfocused = control->grab().toImage();
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(control->hasFocus());
            EXPECT_NE(control->grab().toImage(), unfocused) << "no visible focus ring";
            // Return is the main key and Enter the one on the keypad; Qt tells them apart. With
            // Space that makes three presses.
            QTest::keyClick(control, Qt::Key_Return);
            QTest::keyClick(control, Qt::Key_Enter);
            QTest::keyClick(control, Qt::Key_Space);
            EXPECT_EQ(presses, 3);
        }
    }
    ThemeHub::instance().publish(buildDiaryTheme(before));
}

#include "kit/context_tooltip.h"
#include "kit/keyboard_focus_rings.h"
#include "kit/toggle_switch.h"

// Buttons without a ring of their own get the shared one, from the keyboard
// only, and Enter presses them; a button with its own ring gets no second one.
TEST(FocusRing, ButtonsWithoutTheirOwnRingGetTheSharedOneFromTheKeyboard) {
    installKeyboardFocusRings();
    // Installing twice must act as installing once: a doubled key handler would turn the single
    // Return below into two presses.
    installKeyboardFocusRings();
    struct Case {
        const char* name;
        std::function<QAbstractButton*(QWidget*)> make;
    };
    const std::vector<Case> cases = {
        {"toggle switch", [](QWidget* parent) { return new ToggleSwitch(parent); }},
        {"help button",
         [](QWidget* parent) { return new ContextTooltip(QStringLiteral("Help"), parent); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* other = new ActionButton(QStringLiteral("Other"), &window);
        // An ActionButton whose handler is empty is disabled, and a disabled button takes no
        // focus. A handler that does nothing keeps this one in the Tab order.
        other->setOnPressed([] {});
        other->move(20, 100);
        QAbstractButton* button = c.make(&window);
        button->move(20, 20);
        button->resize(button->sizeHint());
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::setActiveWindow(&window);
        // The focus starts on the other button, so that the picture of the tested one is taken
        // without a ring.
        other->setFocus();
        QCoreApplication::processEvents();
        const QImage unfocused = button->grab().toImage();

        // Tab order follows creation: the other button came first, so Tab leads from it to the
        // tested one and Backtab leads back.
        QTest::keyClick(other, Qt::Key_Tab);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_NE(button->grab().toImage(), unfocused) << "no ring from the keyboard";
        QTest::keyClick(button, Qt::Key_Backtab);
        ASSERT_TRUE(other->hasFocus());
        EXPECT_EQ(button->grab().toImage(), unfocused) << "the ring leaves with the focus";

        // Looks for visibility and not mere presence, since a ring widget may stay hidden under
        // its button between uses.
        auto ringShown = [&] {
            const auto rings =
                button->findChildren<QWidget*>(QStringLiteral("keyboard-focus-ring"));
            return std::any_of(rings.cbegin(), rings.cend(),
                               [](QWidget* r) { return r->isVisible(); });
        };
        QTest::mouseClick(button, Qt::LeftButton);
        // Whether a click gives a button the focus depends on its focus policy, so the check
        // counts only when it did.
        if (button->hasFocus()) EXPECT_FALSE(ringShown()) << "a click shows no ring";
        // Leaves and comes back by keyboard, so that Return is tried on a button that got its
        // focus from Tab.
        QTest::keyClick(button, Qt::Key_Backtab);
        QTest::keyClick(other, Qt::Key_Tab);
        ASSERT_TRUE(button->hasFocus());

        int presses = 0;
        // Connected only after the mouse click, so that click is not counted.
        QObject::connect(button, &QAbstractButton::clicked, [&] { ++presses; });
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(presses, 1);
        // This button draws its own ring and had the focus several times above, yet it got no
        // shared one.
        EXPECT_TRUE(other->findChildren<QWidget*>(QStringLiteral("keyboard-focus-ring")).isEmpty());
    }
}
