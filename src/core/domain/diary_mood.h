#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// One item of the user-editable mood library.
struct DiaryMood {
    QString id;
    QString emoji;
    // May be empty: the display name then comes from AppStrings.
    QString label;
    bool isDefault = false;
    int sortOrder = 0;

    // Same id, default flag and sort order; new emoji and label.
    DiaryMood copyWith(const QString& newEmoji, const QString& newLabel) const;

    // The five built-in moods in library order.
    static const QList<DiaryMood>& defaults();
    // The built-in mood with this id; never looks at the stored library.
    static std::optional<DiaryMood> byId(const QString& id);
    // The fallback wherever a mood cannot be resolved.
    static const QString& neutralId();
};

}  // namespace velmora
