#pragma once

#include "core/domain/diary_entry_ai_analysis.h"
#include "core/domain/diary_media.h"
#include "core/domain/diary_mood.h"
#include "core/domain/field.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// Fields to change; what is left out is kept. location, trashedAt and
// aiAnalysis can also be cleared (std::nullopt).
struct DiaryEntryChanges {
    std::optional<QString> title = {};
    std::optional<QString> content = {};
    std::optional<DiaryMood> mood = {};
    Field<QString> location = {};
    Field<QDateTime> trashedAt = {};
    std::optional<QStringList> tags = {};
    Field<DiaryEntryAiAnalysis> aiAnalysis = {};
};

// One diary entry. Records are values: an edit makes a new one with copyWith.
struct DiaryEntry {
    QString id;
    QString title;
    QString content;
    DiaryMood mood;
    QDateTime createdAt;
    std::optional<QString> location;
    // Present exactly for entries in the trash.
    std::optional<QDateTime> trashedAt;
    QStringList tags;
    QList<DiaryMedia> media;
    std::optional<DiaryEntryAiAnalysis> aiAnalysis;

    bool isTrashed() const { return trashedAt.has_value(); }

    using Changes = DiaryEntryChanges;

    // id and createdAt are always kept; the attachment list is always given.
    DiaryEntry copyWith(QList<DiaryMedia> newMedia, const Changes& changes = {}) const;
};

}  // namespace velmora
