/*
 * Lays out and drives one card of the trash list: a tick, the entry's summary and two buttons. The
 * card stores no selection or busy state of its own; refreshState asks the callbacks in m_actions,
 * and clicks are passed on through the same struct. setEntry is the way in for a new or recycled
 * entry and redoes names, footer, state and geometry. previewWidth and columnWidth are shared by
 * heightForWidth and resizeEvent, and the two must keep using the same sums, or the card's height
 * stops matching its contents.
 */
#include "ui/pages/trash_entry_card.h"

#include "core/localization/app_strings.h"
#include "kit/action_button.h"
#include "kit/pill.h"
#include "kit/theme_hub.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kMarkGap = 12;     // between the tick and the summary
constexpr int kButtonsGap = 16;  // between the summary and the buttons
constexpr int kButtonSpacing = 10;
constexpr int kButtonHeight = 44;

}  // namespace

TrashSelectionMark::TrashSelectionMark(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent takes its colours from the current theme, so a theme change has to cause a
    // repaint.
    repaintOnThemeChange(this);
}

void TrashSelectionMark::setSelected(bool selected) {
    // refreshState calls this for each visible card after any selection change; returning early
    // spares the unchanged ticks a repaint.
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void TrashSelectionMark::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With the 36 by 36 size hint the box is 28 wide. The check mark grows it to 32, while the
    // empty ring shrinks it to 26, so its 1.8 wide stroke stays inside the box.
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (m_selected) {
        paintGlyph(p, AppGlyph::checkCircle, box.adjusted(-2, -2, 2, 2), theme.scheme.primary);
        return;
    }
    QColor ring = underMouse() ? theme.scheme.primary : theme.mutedText();
    p.setPen(QPen(ring, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.adjusted(1, 1, -1, -1));
}

TrashEntryCard::TrashEntryCard(Actions actions, QWidget* parent)
    : DiaryCard(parent),
      m_actions(std::move(actions)),
      m_mark(new TrashSelectionMark(this)),
      m_previewButton(new ActionButton(QString(), this)),
      m_restoreButton(new ActionButton(QString(), this)) {
    // The click does not flip the tick. It asks for the opposite of what is shown, and the mark
    // changes when refreshState reads the selection back.
    connect(m_mark, &QAbstractButton::clicked, this, [this] {
        if (m_actions.select) m_actions.select(entry(), !m_mark->isSelected());
    });
    for (ActionButton* button : {m_previewButton, m_restoreButton}) {
        button->setMinHeight(kButtonHeight);
        button->setPadding(QMargins(10, 10, 10, 10));
        button->setExpand(true);
    }
    m_previewButton->setLabelSource([] { return AppStrings::current().previewEntry(); });
    m_previewButton->setGlyph(AppGlyph::eye);
    m_previewButton->setVariant(ActionButtonVariant::outline);
    // entry() is read at the moment of the press, so a recycled card opens the entry it shows now
    // and not the one it was made for.
    m_previewButton->setOnPressed([this] {
        if (m_actions.preview) m_actions.preview(entry());
    });
    m_restoreButton->setLabelSource([] { return AppStrings::current().restoreEntry(); });
    m_restoreButton->setGlyph(AppGlyph::restore);
    m_restoreButton->setVariant(ActionButtonVariant::filled);
}

// The preview must receive the entry before the footer and the state are redone, because both read
// it back through entry(). The object names carry the entry's id and so have to follow each
// recycling.
void TrashEntryCard::setEntry(const DiaryEntry& entry) {
    setObjectName(QStringLiteral("trash-entry-card-") + entry.id);
    m_mark->setObjectName(QStringLiteral("trash-entry-select-") + entry.id);
    m_previewButton->setObjectName(QStringLiteral("trash-entry-preview-") + entry.id);
    m_restoreButton->setObjectName(QStringLiteral("trash-entry-restore-") + entry.id);
    preview()->setEntry(entry);
    rebuildFooter();
    refreshState();
    updateGeometry();
    // Called by hand because another entry can change the summary's height while the card keeps
    // its size, in which case Qt sends no resize event. Null works because the override ignores
    // its argument.
    resizeEvent(nullptr);
    update();
}

void TrashEntryCard::rebuildFooter() {
    const AppStrings s = AppStrings::current();
    const DiaryEntry& e = entry();
    // A QPointer turns null when its widget is destroyed, so this test covers both the first call
    // and a pill that has been deleted since.
    if (!m_moodPill) {
        m_moodPill = new Pill;
        m_moodPill->setObjectName(QStringLiteral("trash-entry-mood"));
        // Lets clicks on the pill reach the widget beneath it.
        m_moodPill->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_moodPill->setLabel(s.moodLabel(e.mood));
    m_moodPill->setLeading(e.mood.emoji);
    QList<QWidget*> footer = {m_moodPill};
    if (e.trashedAt) {
        if (!m_trashedPill) {
            m_trashedPill = new Pill;
            m_trashedPill->setObjectName(QStringLiteral("trash-entry-trashed-at"));
            m_trashedPill->setGlyph(AppGlyph::bin);
            m_trashedPill->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        m_trashedPill->setLabel(s.trashedAtLabel(*e.trashedAt));
        footer << m_trashedPill;
    }
    preview()->setFooter(footer);
}

void TrashEntryCard::refreshState() {
    m_mark->setSelected(isSelected());
    const bool busy = m_actions.isBusy && m_actions.isBusy();
    // While a restore or deletion runs the button has no handler, so a press does nothing. The
    // handler returns only with another refreshState, so the page has to refresh its cards when
    // the work ends as well as when it starts.
    if (busy) {
        m_restoreButton->setOnPressed({});
    } else {
        m_restoreButton->setOnPressed([this] {
            if (m_actions.restore) m_actions.restore(entry());
        });
    }
}

bool TrashEntryCard::isSelected() const {
    return m_actions.isSelected && m_actions.isSelected(entry().id);
}

int TrashEntryCard::columnWidth() const {
    return std::max({buttonColumnWidth, m_previewButton->sizeHint().width(),
                     m_restoreButton->sizeHint().width()});
}

// Example with a 136 wide button column: an inner width of 700 leaves 700 - 48 - 16 - 136 = 500
// for the summary, where 48 is the 36 wide tick plus its gap. Stacked, an inner width of 500
// leaves 452. The lower bound of 1 keeps the width positive on very narrow cards.
int TrashEntryCard::previewWidth(int inner) const {
    const int mark = m_mark->sizeHint().width() + kMarkGap;
    if (inner < stackedBelow) return std::max(1, inner - mark);
    return std::max(1, inner - mark - kButtonsGap - columnWidth());
}

// Mirrors resizeEvent. Stacked, a summary of 120 gives 120 + 16 + 44 = 180 plus the padding. Side
// by side the two buttons need 2 * 44 + 10 = 98, so a summary of 80 still gives 98 plus the
// padding.
int TrashEntryCard::heightForWidth(int width) const {
    const int inner = width - 2 * padding;
    const int summary =
        std::max(preview()->heightForWidth(previewWidth(inner)), m_mark->sizeHint().height());
    if (inner < stackedBelow) return summary + kButtonsGap + kButtonHeight + 2 * padding;
    const int buttons = 2 * kButtonHeight + kButtonSpacing;
    return std::max(summary, buttons) + 2 * padding;
}

void TrashEntryCard::resizeEvent(QResizeEvent*) {
    const int inner = std::max(0, width() - 2 * padding);
    const QSize mark = m_mark->sizeHint();
    // The tick sits beside the title line.
    m_mark->setGeometry(padding - 4, padding, mark.width(), mark.height());
    // The tick is moved 4 to the left to cancel the inset its circle is painted with, so the
    // summary starts at padding + 44. previewWidth still sets aside 48, which makes the gap before
    // a button column 20 and not 16.
    const int left = padding - 4 + mark.width() + kMarkGap;
    const int summaryWidth = previewWidth(inner);
    const int summaryHeight = preview()->heightForWidth(summaryWidth);
    preview()->setGeometry(left, padding, summaryWidth, summaryHeight);
    if (inner < stackedBelow) {
        const int top = padding + std::max(summaryHeight, mark.height()) + kButtonsGap;
        // The buttons start under the summary and not under the tick. With an inner width of 500
        // this is (500 - 44 - 10) / 2 = 223 each; an odd remainder leaves one pixel free at the
        // right.
        const int half = (width() - left - padding - kButtonSpacing) / 2;
        m_previewButton->setGeometry(left, top, half, kButtonHeight);
        m_restoreButton->setGeometry(left + half + kButtonSpacing, top, half, kButtonHeight);
    } else {
        const int column = columnWidth();
        const int x = width() - padding - column;
        m_previewButton->setGeometry(x, padding, column, kButtonHeight);
        m_restoreButton->setGeometry(x, padding + kButtonHeight + kButtonSpacing, column,
                                     kButtonHeight);
    }
}

// An empty id means that the card has not been given an entry yet, so there is nothing to fill the
// pills from.
void TrashEntryCard::changeEvent(QEvent* event) {
    // The footer's pills carry texts of the language.
    if (event->type() == QEvent::LanguageChange && !entry().id.isEmpty()) rebuildFooter();
    DiaryCard::changeEvent(event);
}

}  // namespace velmora
