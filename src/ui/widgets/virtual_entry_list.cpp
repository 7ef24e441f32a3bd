#include "ui/widgets/virtual_entry_list.h"

#include "ui/widgets/entry_list_preview.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

namespace {
constexpr int kHeaderGap = 16;
}

VirtualEntryList::VirtualEntryList(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
}

void VirtualEntryList::setEntries(const QList<DiaryEntry>& entries) {
    m_entries = entries;
    m_heights.assign(entries.size(), 0);
    m_measured.assign(entries.size(), false);
    for (int i = 0; i < entries.size(); ++i) m_heights[i] = estimateHeight(entries[i]);
    recomputeOffsets();
    // Cards in use go back to the pool; the visible rows take them again.
    for (DiaryCard* card : std::as_const(m_rowCards)) {
        card->hide();
        card->setProperty("entryId", QVariant());
        m_pool.append(card);
    }
    m_rowCards.clear();
    if (m_empty) m_empty->setVisible(entries.isEmpty());
    updateRows();
}

void VirtualEntryList::setHeader(QWidget* header) {
    if (m_header) m_header->deleteLater();
    m_header = header;
    if (header) {
        header->setParent(viewport());
        header->show();
    }
    updateRows();
}

void VirtualEntryList::setEmptyWidget(QWidget* empty) {
    if (m_empty) m_empty->deleteLater();
    m_empty = empty;
    if (empty) {
        empty->setParent(viewport());
        empty->setVisible(m_entries.isEmpty());
    }
    updateRows();
}

void VirtualEntryList::setGap(int gap) {
    if (gap == m_gap) return;
    m_gap = gap;
    recomputeOffsets();
    updateRows();
}

void VirtualEntryList::setBottomPadding(int padding) {
    m_bottomPadding = padding;
    updateRows();
}

void VirtualEntryList::setShowVisualMedia(bool show) {
    if (show == m_showVisualMedia) return;
    m_showVisualMedia = show;
    setEntries(m_entries);
}

int VirtualEntryList::estimateHeight(const DiaryEntry& entry) const {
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
        top += kHeaderGap;
    }
    return top;
}

int VirtualEntryList::contentHeight() const {
    int rows = 0;
    if (!m_heights.empty()) rows = m_offsets.back() + m_heights.back();
    if (m_entries.isEmpty() && m_empty) {
        const int h = m_empty->heightForWidth(viewport()->width());
        rows = h > 0 ? h : m_empty->sizeHint().height();
    }
    return rowsTop() + rows + m_bottomPadding;
}

DiaryCard* VirtualEntryList::takeCard() {
    if (!m_pool.isEmpty()) return m_pool.takeLast();
    auto* card = new DiaryCard(viewport());
    ++m_createdCards;
    return card;
}

QList<DiaryCard*> VirtualEntryList::visibleCards() const {
    QList<int> rows = m_rowCards.keys();
    std::sort(rows.begin(), rows.end());
    QList<DiaryCard*> cards;
    for (int row : rows) cards << m_rowCards.value(row);
    return cards;
}

void VirtualEntryList::scrollToY(int y) { verticalScrollBar()->setValue(y); }

void VirtualEntryList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() != m_measuredWidth) {
        // Heights depend on the width: measure again as rows come into view.
        m_measuredWidth = viewport()->width();
        std::fill(m_measured.begin(), m_measured.end(), false);
    }
    updateRows();
}

void VirtualEntryList::scrollContentsBy(int, int) { updateRows(); }

bool VirtualEntryList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) updateRows();
    return QAbstractScrollArea::viewportEvent(event);
}

void VirtualEntryList::updateRows() {
    if (m_updating) return;
    m_updating = true;
    const int width = viewport()->width();
    const int viewHeight = viewport()->height();
    const int top = rowsTop();

    for (int pass = 0; pass < 3; ++pass) {
        const int scrollY = verticalScrollBar()->value();
        const int firstY = scrollY - top;
        const int lastY = scrollY + viewHeight - top;
        // First row whose bottom is below the top of the view.
        auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), firstY);
        int first = std::max(0, int(it - m_offsets.begin()) - 1);
        QHash<int, DiaryCard*> keep;
        bool changed = false;
        int anchorShift = 0;
        for (int i = first; i < m_entries.size() && m_offsets[i] <= lastY; ++i) {
            if (m_offsets[i] + m_heights[i] < firstY) continue;
            DiaryCard* card = m_rowCards.take(i);
            if (!card) {
                card = takeCard();
                // at(): the list is shared with the page, and a write access would copy it.
                const DiaryEntry& entry = m_entries.at(i);
                card->setShowVisualMedia(m_showVisualMedia);
                card->setEntry(entry);
                card->setProperty("entryId", entry.id);
                const int row = i;
                auto open = [this, row] {
                    if (m_open && row < m_entries.size()) m_open(m_entries.at(row));
                };
                card->setTapAction(open);
                card->setEditAction(open);
            }
            keep.insert(i, card);
            if (!m_measured[i]) {
                const int h = card->heightForWidth(width);
                m_measured[i] = true;
                if (h != m_heights[i]) {
                    // Rows above the view growing or shrinking must not move what is shown.
                    if (m_offsets[i] + m_heights[i] <= firstY) anchorShift += h - m_heights[i];
                    m_heights[i] = h;
                    changed = true;
                }
            }
        }
        for (DiaryCard* card : std::as_const(m_rowCards)) {
            card->hide();
            m_pool.append(card);
        }
        m_rowCards = keep;
        if (changed) recomputeOffsets(first);
        const int total = contentHeight();
        verticalScrollBar()->setPageStep(viewHeight);
        verticalScrollBar()->setRange(0, std::max(0, total - viewHeight));
        if (anchorShift != 0) verticalScrollBar()->setValue(scrollY + anchorShift);
        if (!changed) break;
    }

    const int scrollY = verticalScrollBar()->value();
    if (m_header) {
        const int hh = top - kHeaderGap;
        m_header->setGeometry(0, -scrollY, width, std::max(0, hh));
    }
    if (m_empty) {
        const int h = m_empty->heightForWidth(width);
        m_empty->setGeometry(0, top - scrollY, width, h > 0 ? h : m_empty->sizeHint().height());
    }
    for (auto it = m_rowCards.begin(); it != m_rowCards.end(); ++it) {
        it.value()->setGeometry(0, top + m_offsets[it.key()] - scrollY, width, m_heights[it.key()]);
        it.value()->show();
    }
    m_updating = false;
}

}  // namespace velmora
