#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::settings_json {

// The member's string, or nothing when it is missing or not a string.
inline std::optional<QString> string(const nlohmann::ordered_json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// The member's string trimmed, or nothing when it is missing, not a string or
// blank.
inline std::optional<QString> trimmedText(const nlohmann::ordered_json& object, const char* key) {
    auto value = string(object, key);
    if (!value) return std::nullopt;
    QString trimmed = value->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// The member when it is a JSON boolean, else the fallback.
inline bool boolean(const nlohmann::ordered_json& object, const char* key, bool fallback) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_boolean()) return fallback;
    return found->get<bool>();
}

inline std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace velmora::settings_json
