/*
 * Builds three fixed diary entries for search tests, mixing Chinese and English and spreading
 * words over title, content, mood, tags, place and AI texts. Tests rely on which entry holds which
 * word, so a change of wording here can change their expected ids.
 */
#pragma once

#include "core/domain/diary_entry.h"

#include <QDateTime>
#include <QList>

namespace velmora::test {

// Three entries in Chinese and English whose texts hold index syntax.
inline QList<DiaryEntry> mixedSearchEntries() {
    auto make = [](QString id, QString title, QString content, QString mood, QStringList tags,
                   std::optional<QString> place, qint64 minutes) {
        DiaryEntry e;
        e.id = std::move(id);
        e.title = std::move(title);
        e.content = std::move(content);
        // Dereferenced unchecked, so the mood must be one that byId knows.
        e.mood = *DiaryMood::byId(mood);
        e.tags = std::move(tags);
        e.location = std::move(place);
        // The minutes 30, 20 and 10 make "rain" the newest entry and "work" the oldest.
        e.createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + minutes * 60'000);
        return e;
    };
    QList<DiaryEntry> entries;
    entries << make("rain", "雨天读书", "下午在图书馆读书，窗外下着雨。Reading Murakami.", "sad",
                    {"读书"}, "杭州西湖", 30);
    entries << make("trip", "Trip to Kyoto",
                    "We walked along the Kamo river. \"Best\" day*ever - truly.", "happy", {"旅行"},
                    "Kyoto", 20);
    DiaryEntry work = make("work", "周一", "项目评审 went well; NEAR the end AND (finally) done.",
                           "calm", {"work-log"}, std::nullopt, 10);
    // Only "work" has an analysis; the other two cover entries without one.
    DiaryEntryAiAnalysis ai;
    ai.overviewText = "A productive day, 高效的一天";
    ai.emotionalSupportText = "Rest well tonight";
    work.aiAnalysis = ai;
    entries << work;
    return entries;
}

}  // namespace velmora::test
