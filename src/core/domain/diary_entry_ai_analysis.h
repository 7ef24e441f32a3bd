#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora {

// The stored result of an AI analysis of one entry.
struct DiaryEntryAiAnalysis {
    QString overviewText;
    // As the AI proposed them: no "#" is added.
    QStringList suggestedTags;
    // Never empty when present.
    std::optional<QString> emotionalSupportText;
    std::optional<QString> questionSuggestionText;
    std::optional<QDateTime> analyzedAt;

    DiaryEntryAiAnalysis copyWith(const std::optional<QDateTime>& newAnalyzedAt) const;

    bool isEmpty() const;

    // Exactly the five snake-case keys, in this order; the stored form.
    nlohmann::ordered_json toJson() const;

    // Reads the stored form and the camel-case aliases. Never throws on odd
    // values: they read as empty or absent.
    static DiaryEntryAiAnalysis fromJson(const nlohmann::json& json);
    static DiaryEntryAiAnalysis fromJson(const nlohmann::ordered_json& json);
};

}  // namespace velmora
