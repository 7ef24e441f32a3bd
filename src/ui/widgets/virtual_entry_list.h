#pragma once

#include "core/domain/diary_entry.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class DiaryCard;

// A scrolling column of an optional header and one DiaryCard per entry. Cards
// exist only for the rows on screen and are recycled as the list scrolls, so a
// diary of 10,000 entries costs what a screenful does. Rows not yet measured
// use an estimate until they first come into view. A refresh keeps the heights
// of entries whose summary did not change, and the reader's place: the first
// entry on screen stays where it was. Heights are remembered by entry id, so a
// list narrowed by a search and widened again guesses none of its rows anew.
class VirtualEntryList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit VirtualEntryList(QWidget* parent = nullptr);

    void setEntries(const QList<DiaryEntry>& entries);
    // Shows the rows of `all` at those positions, in that order, with those
    // words highlighted. Narrowing the same list again (a search's keystrokes)
    // costs the rows shown, not the whole diary.
    void setEntries(const QList<DiaryEntry>& all, std::vector<int> rows,
                    const QStringList& highlightTerms);
    // The entries shown, top to bottom.
    QList<DiaryEntry> entries() const;
    int rowCount() const { return int(m_rows.size()); }
    // Shown above the rows, scrolling with them; owned by the list.
    void setHeader(QWidget* header);
    // Shown below the header when there are no rows; owned by the list.
    void setEmptyWidget(QWidget* empty);
    void setGap(int gap);
    void setBottomPadding(int padding);
    void setShowVisualMedia(bool show);
    // Words to highlight in the cards' titles and excerpts (a search's).
    void setHighlightTerms(const QStringList& terms);
    void setOpenAction(std::function<void(const DiaryEntry&)> action) {
        m_open = std::move(action);
    }
    // Makes the row cards (a DiaryCard unless set); set before the first entries.
    void setCardFactory(std::function<DiaryCard*(QWidget* parent)> factory) {
        m_cardFactory = std::move(factory);
    }

    // The cards now on screen, top to bottom.
    QList<DiaryCard*> visibleCards() const;
    int createdCardCount() const { return m_createdCards; }
    // Rows whose height was guessed rather than measured, over the list's life.
    int estimatedRowCount() const { return m_estimatedRows; }
    int contentHeight() const;
    void scrollToY(int y);

    // Where the reader is: the first entry on screen and its top in the viewport.
    struct Place {
        QString entryId;
        int screenTop = 0;
    };
    std::optional<Place> readerPlace() const;
    // The last control of the list's own part of the Tab order (its header's
    // controls, then each card on screen with its buttons), or the list.
    QWidget* lastTabStop() const;
    // Puts that entry back at that height once the list has a size and lists it.
    void restoreReaderPlace(const Place& place);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The first row on screen and where its top is in the viewport.
    struct Anchor {
        int row = -1;
        int screenTop = 0;
    };

    const DiaryEntry& entryAt(int row) const { return m_all.at(m_rows[row]); }
    // Takes the words without measuring again; the caller updates the rows.
    void takeHighlightTerms(const QStringList& terms);
    int estimateHeight(const DiaryEntry& entry) const;
    // The remembered height of the entry, or a new estimate remembered for it.
    int knownHeight(const DiaryEntry& entry);
    // Puts the heights kept by position into m_known (see m_heightsOnlyByPosition).
    void rememberListedHeights();
    void rememberHeight(int row, int height);
    void recomputeOffsets(int from = 0);
    void updateRows();
    // Puts the header, the empty state and the cards where the scroll has them.
    void placeRows();
    // Whether the row lies within half a screen above or two below the view.
    bool isNearView(int row) const;
    // The next row near the view without a measured card, or -1.
    int rowToPrepare() const;
    void prepareAhead();
    void syncHoverToPointer();
    void chainTabStops();
    int rowsTop() const;
    int firstRowBelow(int y) const;
    std::optional<Anchor> readerAnchor() const;
    void restoreAnchor(const Anchor& anchor);
    bool applyPendingPlace();
    void updateScrollRange();
    DiaryCard* takeCard();
    DiaryCard* bindCard(int row);
    void recycleCard(DiaryCard* card);

    // Every entry the list was given, the positions in it shown as rows, and
    // the height last known for each of them.
    QList<DiaryEntry> m_all;
    std::vector<int> m_rows;
    std::vector<int> m_allHeights;
    std::vector<int> m_heights;
    std::vector<bool> m_measured;
    std::vector<int> m_offsets;  // top of each row relative to rowsTop()
    // The last height of every entry listed so far, with the entry it was for.
    struct KnownRow {
        DiaryEntry entry;
        int height = 0;
    };
    QHash<QString, KnownRow> m_known;
    // The heights of the listed entries are in m_allHeights only, not yet in m_known.
    bool m_heightsOnlyByPosition = false;
    qsizetype m_longestList = 0;
    QHash<int, DiaryCard*> m_rowCards;
    QList<DiaryCard*> m_pool;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_empty;
    QList<QPointer<QWidget>> m_tabStops;
    int m_gap = 16;
    int m_bottomPadding = 96;
    int m_measuredWidth = -1;
    bool m_showVisualMedia = true;
    QStringList m_highlightTerms;
    bool m_updating = false;
    int m_createdCards = 0;
    mutable int m_estimatedRows = 0;
    std::function<void(const DiaryEntry&)> m_open;
    std::function<DiaryCard*(QWidget* parent)> m_cardFactory;
    std::optional<Place> m_pendingPlace;
    int m_holdRow = -1;
    QTimer m_prepareTimer;
};

}  // namespace velmora
