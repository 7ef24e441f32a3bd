/*
 * Converts an entry's tags and analysis between their database text and the program's values.
 * Parsing runs with exceptions off, so broken JSON gives a discarded value that fails the shape
 * check and reads as nothing.
 */
#include "core/data/stored_entry_json.h"

#include <QByteArrayView>

#include <nlohmann/json.hpp>

namespace velmora {

std::string encodeStoredTags(const QStringList& tags) {
    auto array = nlohmann::json::array();
    for (const auto& tag : tags) array.push_back(tag.toStdString());
    return array.dump();
}

// Elements that are not strings are skipped and the rest keep their order: ["a",1,"b"] gives a and
// b.
QStringList decodeStoredTags(const char* text, int size) {
    QStringList tags;
    if (!text || size <= 0) return tags;
    // This is exactly what encodeStoredTags writes for an empty list, so such rows skip the
    // parser.
    if (size == 2 && text[0] == '[' && text[1] == ']') return tags;
    const auto json = nlohmann::json::parse(text, text + size, nullptr, false);
    if (!json.is_array()) return tags;
    tags.reserve(static_cast<qsizetype>(json.size()));
    for (const auto& item : json) {
        if (item.is_string()) {
            const auto& value = item.get_ref<const std::string&>();
            tags.append(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
        }
    }
    return tags;
}

std::optional<DiaryEntryAiAnalysis> decodeStoredAnalysis(const char* text, int size) {
    if (!text || size <= 0 || QByteArrayView(text, size).trimmed().isEmpty()) return std::nullopt;
    const auto json = nlohmann::json::parse(text, text + size, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    auto analysis = DiaryEntryAiAnalysis::fromJson(json);
    if (analysis.isEmpty()) return std::nullopt;
    return analysis;
}

}  // namespace velmora
