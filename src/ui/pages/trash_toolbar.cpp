/*
 * Paints a card and places a heading, a hint, a count pill and three buttons on it by hand, in
 * lines that wrap. A new state or language ends in one routine that derives labels, loading marks
 * and press handlers from the stored state and then places the items again. One flow calculation
 * serves both the height question and the real placement, so the two agree. The actions are looked
 * up when a button is pressed, so they may be set after the state.
 */
#include "ui/pages/trash_toolbar.h"

#include "core/localization/app_strings.h"
#include "kit/action_button.h"
#include "kit/context_tooltip.h"
#include "kit/pill.h"
#include "kit/theme_hub.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kPaddingX = 20;
constexpr int kPaddingY = 16;
constexpr int kItemGap = 10;
constexpr int kLineGap = 10;

DiaryTextStyle headingStyle() {
    DiaryTextStyle style = ThemeHub::current().text.headlineMedium;
    style.weight = 800;
    return style;
}

}  // namespace

// The toolbar's title, painted so it follows the theme without restyling.
class TrashHeading : public QWidget {
public:
    explicit TrashHeading(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("trash-heading"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnThemeChange(this);
    }
    void setText(const QString& text) {
        m_text = text;
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override {
        // Measured with the font that paintEvent uses; the two spare pixels give slack before the
        // text is elided.
        const QFontMetrics fm(headingStyle().font());
        return {fm.horizontalAdvance(m_text) + 2, fm.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTextStyle style = headingStyle();
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(style.font());
        p.setPen(ThemeHub::current().scheme.onSurface);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(style.font()).elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
};

TrashToolbar::TrashToolbar(QWidget* parent)
    : QWidget(parent),
      m_heading(new TrashHeading(this)),
      m_hint(new ContextTooltip(QString(), this)),
      m_count(new Pill(QString(), this)),
      m_restoreButton(new ActionButton(QString(), this)),
      m_toggleAllButton(new ActionButton(QString(), this)),
      m_clearButton(new ActionButton(QString(), this)) {
    setObjectName(QStringLiteral("trash-toolbar"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_hint->setObjectName(QStringLiteral("trash-hint"));
    m_count->setObjectName(QStringLiteral("trash-selected-count-pill"));
    // The pill only displays the count, so presses on it go to the toolbar beneath.
    m_count->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_count->setSelected(true);
    m_restoreButton->setObjectName(QStringLiteral("trash-restore-selected"));
    m_restoreButton->setGlyph(AppGlyph::restore);
    m_restoreButton->setVariant(ActionButtonVariant::filled);
    m_toggleAllButton->setObjectName(QStringLiteral("trash-select-all"));
    m_toggleAllButton->setVariant(ActionButtonVariant::outline);
    // Installed once, while apply() swaps the handlers of the other two buttons with the state.
    m_toggleAllButton->setOnPressed([this] {
        if (m_toggleAll) m_toggleAll();
    });
    m_clearButton->setObjectName(QStringLiteral("trash-clear-trash"));
    m_clearButton->setGlyph(AppGlyph::bin);
    m_clearButton->setVariant(ActionButtonVariant::tinted);
    m_clearButton->setDanger(true);
    repaintOnThemeChange(this);
    // The labels were created empty; this fills them and applies the default state, in which
    // nothing is selected and restore and clear have no handler.
    retranslate();
}

void TrashToolbar::setState(const State& state) {
    m_state = state;
    apply();
}

void TrashToolbar::retranslate() {
    const AppStrings s = AppStrings::current();
    m_heading->setText(s.trashNav());
    m_hint->setHelpText(s.trashedEntryHint());
    m_restoreButton->setLabel(s.restoreSelected());
    m_clearButton->setLabel(s.clearTrash());
    apply();
}

void TrashToolbar::apply() {
    const AppStrings s = AppStrings::current();
    m_count->setLabel(s.selectedEntries(m_state.selected));
    m_toggleAllButton->setLabel(m_state.coversAll ? s.clearSelection() : s.selectAll());
    // Restore and clear need a selection and no running operation. With three entries selected and
    // deleting set, both lose their handler, but only the clear button shows loading.
    const bool idle = !m_state.restoring && !m_state.deleting;
    const bool enabled = idle && m_state.selected > 0;
    m_restoreButton->setLoading(m_state.restoring);
    m_restoreButton->setOnPressed(enabled ? std::function<void()>([this] {
        if (m_restore) m_restore();
    })
                                          : std::function<void()>());
    m_clearButton->setLoading(m_state.deleting);
    m_clearButton->setOnPressed(enabled ? std::function<void()>([this] {
        if (m_clear) m_clear();
    })
                                        : std::function<void()>());
    // Labels change width: the list places its rows under the new height.
    updateGeometry();
    // The toolbar's own size may stay the same, in which case no resize event would place the
    // changed labels.
    place(width(), true);
}

// Flows the items from left to right and returns the total height. With apply false no widget
// moves, since heightForWidth may ask about widths the toolbar does not have.
int TrashToolbar::place(int width, bool apply) const {
    const int inner = std::max(1, width - 2 * kPaddingX);
    // The heading and its hint stay together.
    const QSize heading = m_heading->sizeHint();
    const QSize hint = m_hint->sizeHint();
    QList<QWidget*> items = {m_count, m_restoreButton, m_toggleAllButton, m_clearButton};
    QList<QSize> sizes;
    const int lead = std::min(inner, heading.width() + 6 + hint.width());
    sizes << QSize(lead, std::max(heading.height(), hint.height()));
    for (QWidget* item : items) sizes << item->sizeHint();
    // Each line's items are centred on the line.
    int x = 0, y = kPaddingY, lineHeight = 0;
    QList<QRect> rects;
    QList<int> lineOf;
    QList<int> lineHeights;
    for (const QSize& size : sizes) {
        const int w = std::min(size.width(), inner);
        // Here x already includes the gap. With inner 300 and items 200 and 120 wide, x is 210 and
        // 330 exceeds 300, so the second starts a new line. The x > 0 test keeps a line's first
        // item from leaving an empty line behind.
        if (x > 0 && x + w > inner) {
            lineHeights << lineHeight;
            x = 0;
            y += lineHeight + kLineGap;
            lineHeight = 0;
        }
        rects << QRect(kPaddingX + x, y, w, size.height());
        // Only finished lines are in lineHeights, so its size is the index of the line being
        // filled.
        lineOf << int(lineHeights.size());
        x += w + kItemGap;
        lineHeight = std::max(lineHeight, size.height());
    }
    // The last line is not closed by a wrap; without this its items would have no height to look
    // up.
    lineHeights << lineHeight;
    if (apply) {
        for (int i = 0; i < rects.size(); ++i) {
            QRect r = rects[i];
            // Done in a second pass because a line's height is known only once it is full: an item
            // 24 high on a line of 40 moves down by 8.
            r.moveTop(r.top() + (lineHeights[lineOf[i]] - r.height()) / 2);
            rects[i] = r;
        }
        const QRect lead = rects[0];
        // The hint keeps its width and the heading gives way, eliding its text: a lead of 200 with
        // a hint of 20 leaves 174.
        const int headingWidth = std::max(0, lead.width() - 6 - hint.width());
        m_heading->setGeometry(lead.left(), lead.top() + (lead.height() - heading.height()) / 2,
                               headingWidth, heading.height());
        m_hint->setGeometry(lead.left() + headingWidth + 6,
                            lead.top() + (lead.height() - hint.height()) / 2, hint.width(),
                            hint.height());
        // The first rectangle belongs to the heading and hint, so the others are offset by one and
        // must stay in the order of items.
        for (int i = 0; i < items.size(); ++i) items[i]->setGeometry(rects[i + 1]);
    }
    return y + lineHeight + kPaddingY;
}

int TrashToolbar::heightForWidth(int width) const {
    return place(width, false);
}

void TrashToolbar::resizeEvent(QResizeEvent*) {
    place(width(), true);
}

void TrashToolbar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void TrashToolbar::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = theme.card.color.isValid() ? theme.card.color : theme.scheme.surface;
    p.setBrush(fill);
    p.setPen(QPen(theme.card.border.isValid() ? theme.card.border : theme.divider,
                  std::max<qreal>(theme.card.borderWidth, 1.0)));
    // A theme without a radius gets 24, and a larger one is capped at 26; the rectangle is inset
    // by one pixel to leave room for the outline.
    const qreal r = theme.card.radius > 0 ? std::min<qreal>(theme.card.radius, 26) : 24;
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
}

}  // namespace velmora
