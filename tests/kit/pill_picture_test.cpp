#include "kit/pill.h"
#include "kit/theme_hub.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

QImage look(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// A pill painted once and then changed looks as a pill made in the changed
// state: nothing of the earlier look is kept.
TEST(PillPicture, ChangedPillLooksAsOneMadeThatWay) {
    struct Case {
        const char* name;
        std::function<void(Pill&)> change;
    };
    const Case cases[] = {
        {"label", [](Pill& p) { p.setLabel(QStringLiteral("Harbour walk")); }},
        {"selected", [](Pill& p) { p.setSelected(true); }},
        {"leading", [](Pill& p) { p.setLeading(QStringLiteral("#")); }},
        {"glyph", [](Pill& p) { p.setGlyph(AppGlyph::pen); }},
        {"borderless", [](Pill& p) { p.setBorderless(true); }},
        {"padding", [](Pill& p) { p.setPadding(QMargins(4, 2, 4, 2)); }},
    };
    for (const Case& c : cases) {
        Pill changed(QStringLiteral("Morning"));
        changed.resize(140, 34);
        look(changed);  // painted before the change
        c.change(changed);
        Pill fresh(QStringLiteral("Morning"));
        fresh.resize(140, 34);
        c.change(fresh);
        EXPECT_EQ(look(changed), look(fresh)) << c.name;
    }
}

// Another theme paints the pill in its colours, not from the picture of the last one.
TEST(PillPicture, FollowsTheTheme) {
    const DiaryThemePreset before = ThemeHub::current().preset;
    Pill pill(QStringLiteral("Morning"));
    pill.resize(140, 34);
    const QImage first = look(pill);
    const DiaryThemePreset other =
        before == DiaryThemePreset::daylight ? DiaryThemePreset::night : DiaryThemePreset::daylight;
    ThemeHub::instance().publish(buildDiaryTheme(other));
    Pill fresh(QStringLiteral("Morning"));
    fresh.resize(140, 34);
    const QImage second = look(pill);
    EXPECT_NE(second, first);
    EXPECT_EQ(second, look(fresh));
    ThemeHub::instance().publish(buildDiaryTheme(before));
}
