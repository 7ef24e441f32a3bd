/*
 * Checks that painted controls outside the kit can be reached and worked from the keyboard. A
 * table of factories builds each control under a parent, and the first test walks it under two
 * theme presets, comparing a picture of the control without focus to one with it. The other tests
 * send keys to focused controls and read the outcome from click counts, the range picker's state
 * and the wheel's index. Each test shows and activates its window before setting focus, because
 * hasFocus holds only in the active window.
 */
#include "core/domain/diary_media.h"
#include "kit/diary_theme.h"
#include "kit/theme_hub.h"
#include "ui/media/audio_attachment_tile.h"
#include "ui/widgets/date_picker_sheet.h"
#include "ui/widgets/diary_shell.h"
#include "ui/widgets/wheel_date_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

// The diary's own painted controls outside the kit: each makes its host and
// names the control inside it that takes the keyboard focus.
struct Control {
    const char* name;
    // Builds a fresh host owned by the given parent, so the window on the test's stack deletes it.
    std::function<QWidget*(QWidget*)> host;
    // Looked up with findChild, which searches descendants only; the host itself would not be
    // found.
    const char* objectName;
};

const std::vector<Control>& controls() {
    static const std::vector<Control> list = {
        {"audio play button",
         [](QWidget* parent) {
             DiaryMedia media;
             media.type = MediaType::audio;
             media.path = QStringLiteral("/nowhere/voice.m4a");
             return new AudioAttachmentTile(media, {}, parent);
         },
         "audio-play-button"},
        {"range field",
         [](QWidget* parent) {
             const QDate day(2026, 3, 10);
             return new RangePickerBody({day.addYears(-1), day}, {day.addDays(-3), day}, false,
                                        parent);
         },
         "range-picker-end"},
        {"wheel column",
         [](QWidget* parent) {
             const QDate day(2026, 3, 10);
             return new WheelDatePicker(day, day.addYears(-2), day, false, parent);
         },
         "wheel-month"},
        {"rail destination",
         [](QWidget* parent) {
             // The control needs a host around it to be found as a child. That host has no layout,
             // hence the explicit size given to the item below.
             auto* host = new QWidget(parent);
             auto* item = new ShellNavItem(AppGlyph::house, AppGlyph::houseFilled, 26, true, host);
             item->setText(QStringLiteral("Home"));
             item->setObjectName(QStringLiteral("nav"));
             item->resize(96, 76);
             return host;
         },
         "nav"},
        {"header icon button",
         [](QWidget* parent) {
             auto* host = new QWidget(parent);
             auto* button = new ShellIconButton(AppGlyph::back, host);
             button->setObjectName(QStringLiteral("back"));
             return host;
         },
         "back"},
    };
    return list;
}

}  // namespace

TEST(FocusableControls, ShowARingInEveryThemeAndAnswerTheKeyboard) {
    // The hub is shared by the whole process, so the preset in force is kept and published again
    // at the end.
    const DiaryThemePreset before = ThemeHub::current().preset;
    for (const DiaryThemePreset preset : {DiaryThemePreset::daylight, DiaryThemePreset::hacker}) {
        ThemeHub::instance().publish(buildDiaryTheme(preset));
        for (const Control& c : controls()) {
            SCOPED_TRACE(c.name);
            QWidget window;
            QWidget* host = c.host(&window);
            // A plain host without a layout hints (-1, -1) and so becomes 320 by 80; a larger hint
            // wins in its own dimension.
            host->resize(host->sizeHint().expandedTo(QSize(320, 80)));
            window.resize(host->size() + QSize(20, 20));
            window.show();
            QApplication::setActiveWindow(&window);
            auto* control = host->findChild<QWidget*>(QString::fromLatin1(c.objectName));
            ASSERT_NE(control, nullptr);
            EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0);
            // Showing the window may already have focused the control, and then both pictures
            // would show the same state.
            control->clearFocus();
            const QImage unfocused = control->grab().toImage();
            control->setFocus(Qt::TabFocusReason);
            // Without real focus the picture comparison below would prove nothing about the ring.
            ASSERT_TRUE(control->hasFocus());
            EXPECT_NE(control->grab().toImage(), unfocused) << "no visible focus ring";
        }
    }
    ThemeHub::instance().publish(buildDiaryTheme(before));
}

TEST(FocusableControls, EnterPressesTheShellButtons) {
    QWidget window;
    auto* item = new ShellNavItem(AppGlyph::house, AppGlyph::houseFilled, 26, true, &window);
    auto* back = new ShellIconButton(AppGlyph::back, &window);
    // Moved down so that the two buttons do not both sit at the window's origin.
    back->move(0, 100);
    int presses = 0;
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(item), static_cast<QAbstractButton*>(back)}) {
        QObject::connect(b, &QAbstractButton::clicked, [&] { ++presses; });
    }
    window.show();
    QApplication::setActiveWindow(&window);
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(item), static_cast<QAbstractButton*>(back)}) {
        b->setFocus(Qt::TabFocusReason);
        QTest::keyClick(b, Qt::Key_Return);
    }
    // One click for each button: a key press and release together must count once.
    EXPECT_EQ(presses, 2);
    EXPECT_NE(back->focusPolicy() & Qt::TabFocus, 0);
}

TEST(FocusableControls, EnterPressesTheRangeFieldAndArrowsTurnTheWheel) {
    QWidget window;
    const QDate day(2026, 3, 10);
    auto* body =
        new RangePickerBody({day.addYears(-1), day}, {day.addDays(-3), day}, false, &window);
    body->resize(body->sizeHint());
    window.show();
    QApplication::setActiveWindow(&window);
    auto* end = body->findChild<QAbstractButton*>(QStringLiteral("range-picker-end"));
    ASSERT_NE(end, nullptr);
    end->setFocus(Qt::TabFocusReason);
    QTest::keyClick(end, Qt::Key_Return);
    EXPECT_FALSE(body->editingStart());

    auto* month = body->wheel()->monthColumn();
    // Up goes to the row before, so the check needs a starting row that is not the first.
    const int index = month->currentIndex();
    month->setFocus(Qt::TabFocusReason);
    QTest::keyClick(month, Qt::Key_Up);
    EXPECT_EQ(month->currentIndex(), index - 1);
}
