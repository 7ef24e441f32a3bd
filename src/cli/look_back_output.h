#pragma once

#include "core/domain/diary_mood.h"
#include "core/lookback/look_back.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace velmora::cli {

// `velmora stats --json`: the year, its figures, twelve months of mood counts
// and the top tags. Moods are listed in the library's order; ids the library
// no longer has follow in name order.
nlohmann::ordered_json lookBackYearToJson(const LookBackYear& year,
                                          const QList<DiaryMood>& library);

// `velmora stats`: the same figures as lines of text.
QStringList lookBackYearLines(const LookBackYear& year, const QList<DiaryMood>& library,
                              bool chinese);

// A yyyy-MM-dd date, or nothing when the text is not one.
std::optional<QDate> parseIsoDay(const QString& text);

}  // namespace velmora::cli
