#pragma once

#include "core/domain/diary_entry.h"

#include <QList>

#include <nlohmann/json.hpp>

#include <functional>
#include <string_view>

namespace velmora::cli {

// An entry in the migration package's entry form and key order, except that
// each media object names its file by "path" (absolute) in place of the
// package's "relative_path".
nlohmann::ordered_json entryToJson(const DiaryEntry& entry);
nlohmann::ordered_json entriesToJson(const QList<DiaryEntry>& entries);

// The text of entriesToJson(entries).dump(2), written entry by entry to the
// sink, in pieces, without building the tree.
void writeEntriesJson(const QList<DiaryEntry>& entries,
                      const std::function<void(std::string_view)>& sink);

// One line of `list`: id, "yyyy-MM-dd HH:mm" and title, tab-separated. Tabs and
// line breaks inside the title become spaces, so each entry stays one line.
QString entryListLine(const DiaryEntry& entry);

}  // namespace velmora::cli
