#include "ui/widgets/entry_list_preview.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

DiaryEntry entry(const QString& id, const QString& title, const QString& content) {
    DiaryEntry e;
    e.id = id;
    e.createdAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
    e.mood.emoji = QStringLiteral("🙂");
    e.title = title;
    e.content = content;
    e.tags = {QStringLiteral("#walk")};
    return e;
}

QImage look(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// A card painted once and then given another entry, other search words or
// another width (as the list does when it reuses a card, narrows to a search or
// is resized) looks as a card made that way: nothing of the earlier look is kept.
TEST(DiaryCardPicture, ChangedCardLooksAsOneMadeThatWay) {
    const DiaryEntry first = entry(QStringLiteral("a"), QStringLiteral("Morning by the sea"),
                                   QStringLiteral("Waves and gulls, then tea on the pier."));
    const DiaryEntry second = entry(QStringLiteral("b"), QStringLiteral("Evening in town"),
                                    QStringLiteral("Lights on the square and a late bus home."));
    struct Case {
        const char* name;
        std::function<void(DiaryCard&)> change;
    };
    const Case cases[] = {
        {"another entry", [&](DiaryCard& c) { c.setEntry(second); }},
        {"search words",
         [](DiaryCard& c) { c.preview()->setHighlightTerms({QStringLiteral("tea")}); }},
        {"narrower", [](DiaryCard& c) { c.resize(460, c.heightForWidth(460)); }},
        {"hovered", [](DiaryCard& c) { c.setHovered(true); }},
    };
    for (const Case& c : cases) {
        DiaryCard changed;
        changed.setEntry(first);
        changed.resize(720, changed.heightForWidth(720));
        look(changed);  // painted before the change
        c.change(changed);
        changed.resize(changed.width(), changed.heightForWidth(changed.width()));

        DiaryCard fresh;
        fresh.setEntry(first);
        fresh.resize(720, fresh.heightForWidth(720));
        c.change(fresh);
        fresh.resize(fresh.width(), fresh.heightForWidth(fresh.width()));
        EXPECT_EQ(look(changed), look(fresh)) << c.name;
    }
}
