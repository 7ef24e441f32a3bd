#pragma once

#include "core/domain/diary_entry.h"

#include <QWidget>

#include <functional>

namespace velmora {

class AppRouter;

// The whole entry, read-only: title, mood/date/place/trash pills, tags, photo
// and video grid, text, the stored AI analysis and the recordings.
class EntryReadonlyView : public QWidget {
    Q_OBJECT
public:
    EntryReadonlyView(const DiaryEntry& entry, AppRouter* router, QWidget* parent = nullptr);
    const DiaryEntry& entry() const { return m_entry; }

    // The tags the AI section shows: "#" in front of each that lacks it.
    static QStringList displayedSuggestedTags(const QStringList& tags);
    // The AI blocks shown, in order, as their labels' keys:
    // "overview", "tags", "emotional", "tips".
    static QStringList aiBlocks(const DiaryEntryAiAnalysis& analysis);

private:
    void openMediaPreview(const DiaryMedia& media);

    DiaryEntry m_entry;
    AppRouter* m_router;
};

}  // namespace velmora
