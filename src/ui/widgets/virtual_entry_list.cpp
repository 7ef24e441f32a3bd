#include "ui/widgets/virtual_entry_list.h"

#include "ui/widgets/entry_list_preview.h"

#include "kit/focus_chain.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <numeric>
#include <utility>

namespace velmora {

namespace {
constexpr int kHeaderGap = 16;
// Rows measured in one update can bring more rows into view; a few rounds settle it.
constexpr int kMeasurePasses = 8;

bool hasVisualMedia(const DiaryEntry& entry) {
    return std::any_of(entry.media.begin(), entry.media.end(),
                       [](const DiaryMedia& media) { return media.type != MediaType::audio; });
}
}  // namespace

VirtualEntryList::VirtualEntryList(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    // Cards for rows just out of view are made in idle turns, so a scroll
    // step seldom has to make one.
    m_prepareTimer.setSingleShot(true);
    m_prepareTimer.setInterval(0);
    connect(&m_prepareTimer, &QTimer::timeout, this, &VirtualEntryList::prepareAhead);
}

void VirtualEntryList::setEntries(const QList<DiaryEntry>& entries) {
    std::vector<int> rows(entries.size());
    std::iota(rows.begin(), rows.end(), 0);
    setEntries(entries, std::move(rows), m_highlightTerms);
}

QList<DiaryEntry> VirtualEntryList::entries() const {
    QList<DiaryEntry> shown;
    shown.reserve(qsizetype(m_rows.size()));
    for (int at : m_rows) shown.append(m_all.at(at));
    return shown;
}

void VirtualEntryList::setEntries(const QList<DiaryEntry>& all, std::vector<int> rows,
                                  const QStringList& highlightTerms) {
    // The list holds its entries, so the same data means the same entries.
    const bool sameAll = all.constData() == m_all.constData() && all.size() == m_all.size();
    const std::optional<Anchor> before = readerAnchor();
    const QList<DiaryEntry> oldAll = m_all;
    const std::vector<int> oldRows = std::exchange(m_rows, std::move(rows));
    const std::vector<int> oldOffsets = m_offsets;

    // Where a row of the old list is now, or -1.
    std::vector<int> rowOfPosition;
    QHash<QString, int> rowOfId;
    if (sameAll) {
        rowOfPosition.assign(all.size(), -1);
        for (int row = 0; row < int(m_rows.size()); ++row) rowOfPosition[m_rows[row]] = row;
    } else {
        rememberListedHeights();
        m_all = all;
        // A narrowed list keeps the heights of the entries it hides; only when
        // they far outnumber the longest list (entries deleted for good pile
        // up) are they forgotten.
        m_longestList = std::max<qsizetype>(m_longestList, all.size());
        if (m_known.size() > 2 * m_longestList + 1024) m_known.clear();
        m_allHeights.resize(all.size());
        // With nothing remembered yet (the first list of a start), every row is
        // estimated; the heights are remembered by entry only when another list
        // replaces this one, which keeps that work off the start.
        const bool first = m_known.isEmpty();
        // at(): the list is shared with the page, and a write access would copy it.
        for (int i = 0; i < all.size(); ++i)
            m_allHeights[i] = first ? estimateHeight(all.at(i)) : knownHeight(all.at(i));
        m_heightsOnlyByPosition = first;
        // Only rows that were listed before are looked for.
        if (!oldRows.empty()) {
            rowOfId.reserve(qsizetype(m_rows.size()));
            for (int row = 0; row < int(m_rows.size()); ++row) rowOfId.insert(entryAt(row).id, row);
        }
    }
    auto newRowOf = [&](int oldRow) {
        const int at = oldRows[oldRow];
        return sameAll ? rowOfPosition[at] : rowOfId.value(oldAll.at(at).id, -1);
    };

    m_heights.resize(m_rows.size());
    for (size_t row = 0; row < m_rows.size(); ++row) m_heights[row] = m_allHeights[m_rows[row]];
    // Kept heights serve until the row is seen again: a theme or a language may
    // have changed what a card measures.
    m_measured.assign(m_rows.size(), false);
    recomputeOffsets();

    // Cards of entries still listed stay with them (a recording may be playing
    // in one); the others go back to the pool.
    QHash<int, DiaryCard*> cards;
    for (auto it = m_rowCards.cbegin(); it != m_rowCards.cend(); ++it) {
        const int row = newRowOf(it.key());
        if (row < 0) {
            recycleCard(it.value());
            continue;
        }
        if (!sameAll) it.value()->setEntry(entryAt(row));
        cards.insert(row, it.value());
    }
    m_rowCards = cards;
    // Only the cards kept are laid out again for new words.
    takeHighlightTerms(highlightTerms);
    if (m_empty) m_empty->setVisible(m_rows.empty());

    if (before) {
        // The first entry on screen stays where it was; if it is gone, the
        // next one still listed keeps its place, or else the one before.
        auto survivor = [&](int oldRow) -> std::optional<Anchor> {
            const int row = newRowOf(oldRow);
            if (row < 0) return std::nullopt;
            return Anchor{row, before->screenTop + oldOffsets[oldRow] - oldOffsets[before->row]};
        };
        std::optional<Anchor> after;
        for (int i = before->row; i < int(oldRows.size()) && !after; ++i) after = survivor(i);
        for (int i = before->row - 1; i >= 0 && !after; --i) after = survivor(i);
        if (after) restoreAnchor(*after);
    }
    updateRows();
}

void VirtualEntryList::setHeader(QWidget* header) {
    const std::optional<Anchor> before = readerAnchor();
    if (m_header) m_header->deleteLater();
    m_header = header;
    if (header) {
        header->setParent(viewport());
        header->show();
    }
    if (before) restoreAnchor(*before);
    updateRows();
}

void VirtualEntryList::setEmptyWidget(QWidget* empty) {
    if (!empty && !m_empty) return;
    if (m_empty) m_empty->deleteLater();
    m_empty = empty;
    if (empty) {
        empty->setParent(viewport());
        empty->setVisible(m_rows.empty());
    }
    updateRows();
}

void VirtualEntryList::setGap(int gap) {
    if (gap == m_gap) return;
    const std::optional<Anchor> before = readerAnchor();
    m_gap = gap;
    recomputeOffsets();
    if (before) restoreAnchor(*before);
    updateRows();
}

void VirtualEntryList::setBottomPadding(int padding) {
    m_bottomPadding = padding;
    updateRows();
}

void VirtualEntryList::setHighlightTerms(const QStringList& terms) {
    if (terms == m_highlightTerms) return;
    takeHighlightTerms(terms);
    updateRows();
}

void VirtualEntryList::takeHighlightTerms(const QStringList& terms) {
    if (terms == m_highlightTerms) return;
    m_highlightTerms = terms;
    // The excerpt may start elsewhere now: rows are measured again.
    std::fill(m_measured.begin(), m_measured.end(), false);
    for (DiaryCard* card : std::as_const(m_rowCards)) card->preview()->setHighlightTerms(terms);
}

void VirtualEntryList::setShowVisualMedia(bool show) {
    if (show == m_showVisualMedia) return;
    const std::optional<Anchor> before = readerAnchor();
    m_showVisualMedia = show;
    // Only rows with photos or videos change; the cards on screen refill their strips.
    // Remembered heights of photo rows not listed now were for the other setting.
    rememberListedHeights();
    for (auto it = m_known.begin(); it != m_known.end();) {
        if (hasVisualMedia(it->entry))
            it = m_known.erase(it);
        else
            ++it;
    }
    for (int i = 0; i < m_all.size(); ++i) {
        if (hasVisualMedia(m_all.at(i))) m_allHeights[i] = knownHeight(m_all.at(i));
    }
    int firstChanged = -1;
    for (int row = 0; row < int(m_rows.size()); ++row) {
        if (!hasVisualMedia(entryAt(row))) continue;
        m_heights[row] = m_allHeights[m_rows[row]];
        m_measured[row] = false;
        if (firstChanged < 0) firstChanged = row;
    }
    if (firstChanged >= 0) recomputeOffsets(firstChanged);
    for (DiaryCard* card : std::as_const(m_rowCards)) card->setShowVisualMedia(show);
    if (before) restoreAnchor(*before);
    updateRows();
}

int VirtualEntryList::knownHeight(const DiaryEntry& entry) {
    const auto found = m_known.constFind(entry.id);
    // Shared texts compare by pointer first, so an unchanged entry costs little.
    if (found != m_known.cend() && sameSummary(found->entry, entry)) return found->height;
    const int height = estimateHeight(entry);
    m_known.insert(entry.id, {entry, height});
    return height;
}

void VirtualEntryList::rememberListedHeights() {
    if (!m_heightsOnlyByPosition) return;
    m_heightsOnlyByPosition = false;
    m_known.reserve(m_known.size() + m_all.size());
    for (int i = 0; i < m_all.size(); ++i)
        m_known.insert(m_all.at(i).id, {m_all.at(i), m_allHeights[i]});
}

void VirtualEntryList::rememberHeight(int row, int height) {
    m_heights[row] = height;
    m_allHeights[m_rows[row]] = height;
    auto found = m_known.find(entryAt(row).id);
    if (found != m_known.end()) found->height = height;
}

int VirtualEntryList::estimateHeight(const DiaryEntry& entry) const {
    ++m_estimatedRows;
    int height = 2 * DiaryCard::padding + 64;  // header: title line and date
    bool visual = false;
    int audio = 0;
    for (const auto& media : entry.media) {
        if (media.type == MediaType::audio) {
            ++audio;
        } else {
            visual = true;
        }
    }
    if (visual && m_showVisualMedia) {
        height += 14 + 128;
    } else if (!entry.content.trimmed().isEmpty()) {
        height += 14 + 4 * 22;
    }
    if (!entry.tags.isEmpty()) height += 14 + 32;
    height += audio * 80;
    return height;
}

void VirtualEntryList::recomputeOffsets(int from) {
    m_offsets.resize(m_heights.size());
    int y = from > 0 ? m_offsets[from - 1] + m_heights[from - 1] + m_gap : 0;
    for (size_t i = std::max(0, from); i < m_heights.size(); ++i) {
        m_offsets[i] = y;
        y += m_heights[i] + m_gap;
    }
}

int VirtualEntryList::rowsTop() const {
    int top = 0;
    if (m_header) {
        top = m_header->heightForWidth(viewport()->width());
        if (top < 0) top = m_header->sizeHint().height();
        // An empty header (no title) leaves no gap either.
        if (top > 0) top += kHeaderGap;
    }
    return top;
}

int VirtualEntryList::firstRowBelow(int y) const {
    auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), y);
    int row = std::max(0, int(it - m_offsets.begin()) - 1);
    // y in the gap after a row: the next one is the first below it.
    if (row < int(m_offsets.size()) && m_offsets[row] + m_heights[row] <= y) ++row;
    return row;
}

std::optional<VirtualEntryList::Anchor> VirtualEntryList::readerAnchor() const {
    const int scrollY = verticalScrollBar()->value();
    const int top = rowsTop();
    // At the very top, or with the header in view, the list stays put: what is
    // added at the top is seen.
    if (scrollY == 0 || scrollY < top) return std::nullopt;
    const int row = firstRowBelow(scrollY - top);
    if (row >= rowCount()) return std::nullopt;
    return Anchor{row, top + m_offsets[row] - scrollY};
}

void VirtualEntryList::restoreAnchor(const Anchor& anchor) {
    const bool updating = m_updating;
    m_updating = true;
    updateScrollRange();
    verticalScrollBar()->setValue(rowsTop() + m_offsets[anchor.row] - anchor.screenTop);
    m_updating = updating;
}

void VirtualEntryList::updateScrollRange() {
    const int viewHeight = viewport()->height();
    verticalScrollBar()->setPageStep(viewHeight);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewHeight));
}

int VirtualEntryList::contentHeight() const {
    int rows = 0;
    if (!m_heights.empty()) rows = m_offsets.back() + m_heights.back();
    if (m_rows.empty() && m_empty) {
        const int h = m_empty->heightForWidth(viewport()->width());
        rows = h > 0 ? h : m_empty->sizeHint().height();
    }
    return rowsTop() + rows + m_bottomPadding;
}

DiaryCard* VirtualEntryList::takeCard() {
    if (!m_pool.isEmpty()) return m_pool.takeLast();
    DiaryCard* card = m_cardFactory ? m_cardFactory(viewport()) : new DiaryCard(viewport());
    ++m_createdCards;
    return card;
}

DiaryCard* VirtualEntryList::bindCard(int row) {
    DiaryCard* card = takeCard();
    const DiaryEntry& entry = entryAt(row);
    card->setShowVisualMedia(m_showVisualMedia);
    card->preview()->setHighlightTerms(m_highlightTerms);
    card->setEntry(entry);
    card->setProperty("entryId", entry.id);
    // By id, not by row: a refresh may move the entry while the card stays with it.
    const QString id = entry.id;
    auto open = [this, id] {
        if (!m_open) return;
        for (int row = 0; row < rowCount(); ++row) {
            if (entryAt(row).id == id) {
                m_open(entryAt(row));
                return;
            }
        }
    };
    card->setTapAction(open);
    card->setEditAction(open);
    return card;
}

void VirtualEntryList::recycleCard(DiaryCard* card) {
    card->hide();
    card->recycle();
    card->setProperty("entryId", QVariant());
    m_pool.append(card);
}

QList<DiaryCard*> VirtualEntryList::visibleCards() const {
    QList<int> rows = m_rowCards.keys();
    std::sort(rows.begin(), rows.end());
    QList<DiaryCard*> cards;
    const QRect view = viewport()->rect();
    for (int row : rows) {
        DiaryCard* card = m_rowCards.value(row);
        if (card->geometry().intersects(view)) cards << card;
    }
    return cards;
}

void VirtualEntryList::scrollToY(int y) {
    m_pendingPlace.reset();
    verticalScrollBar()->setValue(y);
}

std::optional<VirtualEntryList::Place> VirtualEntryList::readerPlace() const {
    if (m_pendingPlace) return m_pendingPlace;
    const std::optional<Anchor> anchor = readerAnchor();
    if (!anchor) return std::nullopt;
    return Place{entryAt(anchor->row).id, anchor->screenTop};
}

void VirtualEntryList::restoreReaderPlace(const Place& place) {
    m_pendingPlace = place;
    updateRows();
}

bool VirtualEntryList::applyPendingPlace() {
    // Not before the list is shown: until then its size is a placeholder.
    if (!m_pendingPlace || !isVisible() || viewport()->height() <= 0) return false;
    for (int row = 0; row < rowCount(); ++row) {
        if (entryAt(row).id != m_pendingPlace->entryId) continue;
        const Anchor anchor{row, m_pendingPlace->screenTop};
        m_pendingPlace.reset();
        restoreAnchor(anchor);
        // Its height is still a guess: the rows measured next hold it still.
        m_holdRow = row;
        return true;
    }
    return false;
}

void VirtualEntryList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() != m_measuredWidth) {
        // Heights depend on the width: measure again as rows come into view.
        m_measuredWidth = viewport()->width();
        std::fill(m_measured.begin(), m_measured.end(), false);
    }
    updateRows();
}

void VirtualEntryList::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (m_pendingPlace) updateRows();
}

void VirtualEntryList::scrollContentsBy(int, int) {
    updateRows();
}

void VirtualEntryList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) {
        scrollToY(event->key() == Qt::Key_Home ? 0 : verticalScrollBar()->maximum());
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool VirtualEntryList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // A card asked for another height (a recording showed its progress bar).
        // Cards made ahead are hidden and ask nothing; they stay measured.
        for (auto it = m_rowCards.cbegin(); it != m_rowCards.cend(); ++it) {
            if (it.value()->isVisible()) m_measured[it.key()] = false;
        }
        updateRows();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void VirtualEntryList::updateRows() {
    if (m_updating) return;
    applyPendingPlace();
    m_updating = true;
    const int width = viewport()->width();
    const int viewHeight = viewport()->height();
    const int top = rowsTop();

    for (int pass = 0; pass < kMeasurePasses; ++pass) {
        const int scrollY = verticalScrollBar()->value();
        const int firstY = scrollY - top;
        const int lastY = scrollY + viewHeight - top;
        // The row that holds still while others are measured: the first one
        // already on screen, so rows coming into view above it grow upwards
        // and nothing the reader sees moves. Without one, the first row.
        int anchor = -1;
        std::vector<std::pair<int, int>> changes;
        QHash<int, DiaryCard*> keep;
        const int first = firstRowBelow(firstY);
        for (int i = first; i < rowCount() && m_offsets[i] < lastY; ++i) {
            DiaryCard* card = m_rowCards.take(i);
            if (card && anchor < 0) anchor = i;
            if (!card) card = bindCard(i);
            keep.insert(i, card);
            if (!m_measured[i]) {
                m_measured[i] = true;
                const int h = card->heightForWidth(width);
                if (h != m_heights[i]) changes.emplace_back(i, h);
            }
        }
        // A card whose recording is under way stays bound off screen, so the
        // recording goes on while the reader scrolls; cards made ahead for
        // rows about to come into view stay for them.
        for (auto it = m_rowCards.cbegin(); it != m_rowCards.cend(); ++it) {
            if (it.value()->isPlaying() || isNearView(it.key()))
                keep.insert(it.key(), it.value());
            else
                recycleCard(it.value());
        }
        m_rowCards = keep;
        if (changes.empty()) {
            updateScrollRange();
            break;
        }
        if (anchor < 0) anchor = m_holdRow >= 0 ? m_holdRow : std::min<int>(first, rowCount() - 1);
        const int anchorScreenTop = m_offsets[anchor] - firstY;
        for (const auto& [row, height] : changes) rememberHeight(row, height);
        recomputeOffsets(changes.front().first);
        updateScrollRange();
        verticalScrollBar()->setValue(top + m_offsets[anchor] - anchorScreenTop);
    }

    placeRows();
    m_holdRow = -1;
    m_updating = false;
    if (rowToPrepare() >= 0) m_prepareTimer.start();
}

void VirtualEntryList::placeRows() {
    const int width = viewport()->width();
    const int top = rowsTop();
    const int scrollY = verticalScrollBar()->value();
    if (m_header) {
        const int hh = top > 0 ? top - kHeaderGap : 0;
        m_header->setGeometry(0, -scrollY, width, std::max(0, hh));
    }
    if (m_empty) {
        const int h = m_empty->heightForWidth(width);
        m_empty->setGeometry(0, top - scrollY, width, h > 0 ? h : m_empty->sizeHint().height());
    }
    const QRect view = viewport()->rect();
    for (auto it = m_rowCards.begin(); it != m_rowCards.end(); ++it) {
        DiaryCard* card = it.value();
        card->setGeometry(0, top + m_offsets[it.key()] - scrollY, width, m_heights[it.key()]);
        // Cards made ahead stay hidden, out of the Tab order, until their row shows.
        card->setVisible(card->isPlaying() || card->geometry().intersects(view));
    }
    syncHoverToPointer();
    chainTabStops();
}

bool VirtualEntryList::isNearView(int row) const {
    if (row < 0 || row >= rowCount()) return false;
    const int scrollY = verticalScrollBar()->value() - rowsTop();
    const int reach = viewport()->height();
    return m_offsets[row] + m_heights[row] > scrollY - reach / 2 &&
           m_offsets[row] < scrollY + 2 * reach;
}

int VirtualEntryList::rowToPrepare() const {
    if (!isVisible() || m_rows.empty() || viewport()->height() <= 0) return -1;
    const int scrollY = verticalScrollBar()->value() - rowsTop();
    const int reach = viewport()->height();
    auto waiting = [&](int row) { return !m_rowCards.contains(row) || !m_measured[row]; };
    // Below first, where the reader is usually going, then above.
    for (int row = firstRowBelow(std::max(0, scrollY));
         row < rowCount() && m_offsets[row] < scrollY + 2 * reach; ++row) {
        if (waiting(row)) return row;
    }
    for (int row = firstRowBelow(std::max(0, scrollY)) - 1;
         row >= 0 && m_offsets[row] + m_heights[row] > scrollY - reach / 2; --row) {
        if (waiting(row)) return row;
    }
    return -1;
}

void VirtualEntryList::prepareAhead() {
    if (m_updating) return;
    const int row = rowToPrepare();
    if (row < 0) return;
    // One card a turn, so input and painting come between them.
    DiaryCard* card = m_rowCards.value(row);
    if (!card) {
        card = bindCard(row);
        m_rowCards.insert(row, card);
    }
    m_measured[row] = true;
    const int height = card->heightForWidth(viewport()->width());
    if (height != m_heights[row]) {
        // Only rows off screen are made ahead: one above the view grows
        // upwards, so nothing the reader sees moves.
        const int scrollY = verticalScrollBar()->value();
        const bool above = rowsTop() + m_offsets[row] < scrollY;
        const int grown = height - m_heights[row];
        rememberHeight(row, height);
        recomputeOffsets(row);
        m_updating = true;
        updateScrollRange();
        if (above) verticalScrollBar()->setValue(scrollY + grown);
        m_updating = false;
    }
    placeRows();
    if (rowToPrepare() >= 0) m_prepareTimer.start();
}

void VirtualEntryList::chainTabStops() {
    // Cards are reused for other rows, so their place in the Tab order has to
    // follow the rows they show now.
    QList<QWidget*> stops{this};
    if (m_header) stops += tabStopsInReadingOrder(m_header);
    for (DiaryCard* card : visibleCards()) {
        stops << card;
        stops += tabStopsInReadingOrder(card);
    }
    if (m_empty && m_empty->isVisibleTo(this)) stops += tabStopsInReadingOrder(m_empty);
    const bool same = stops.size() == m_tabStops.size() &&
                      std::equal(stops.cbegin(), stops.cend(), m_tabStops.cbegin(),
                                 [](QWidget* a, const QPointer<QWidget>& b) { return a == b; });
    if (same) return;
    m_tabStops.clear();
    for (QWidget* w : stops) m_tabStops << w;
    velmora::chainTabStops(stops);
}

QWidget* VirtualEntryList::lastTabStop() const {
    for (auto it = m_tabStops.crbegin(); it != m_tabStops.crend(); ++it) {
        if (*it) return it->data();
    }
    return const_cast<VirtualEntryList*>(this);
}

void VirtualEntryList::syncHoverToPointer() {
    // Cards that move under a still pointer get no enter or leave event.
    const QPoint global = QCursor::pos();
    QWidget* under = QApplication::widgetAt(global);
    const bool overList = under && (under == viewport() || viewport()->isAncestorOf(under));
    const QPoint local = viewport()->mapFromGlobal(global);
    for (DiaryCard* card : std::as_const(m_rowCards))
        card->setHovered(overList && card->geometry().contains(local));
}

}  // namespace velmora
