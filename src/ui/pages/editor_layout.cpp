/*
 * Turns the width of the editor's body into column geometry and moves the same six cards between a
 * one-column and a two-column arrangement. Each resize recomputes the metrics, rebuilds the
 * arrangement when the wide flag has flipped, and then positions the scroll areas by hand, since
 * no layout manages them. Cards are moved, not recreated, so whatever they hold survives a switch.
 * The card frame paints its own background from the theme that is current at paint time.
 */
#include "ui/pages/editor_layout.h"

#include "kit/action_button.h"
#include "kit/theme_hub.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kCardGap = 16;
constexpr int kNarrowHeaderGap = 10;
// Room under the last card for the floating save button.
constexpr int kBottomClearance = 96;

// Takes every item out of a layout, keeping the widgets.
void empty(QLayout* layout) {
    // takeAt() hands the item over, so it has to be deleted here; deleting a widget's item leaves
    // the widget alone. A nested layout is its own item and is emptied before it goes.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout()) empty(inner);
        delete item;
    }
}

}  // namespace

EditorLayoutMetrics editorLayoutMetrics(int width) {
    EditorLayoutMetrics m;
    // A width of 1280 gives a margin of 8, 1264 usable, a gap of 16 and a sidebar of 316. The wide
    // test uses what the margins leave: 1100 leaves only 1092 and stays narrow, so two columns
    // start at 1108.
    m.sideMargin = width >= 1500 ? 14 : width >= 1280 ? 8 : width >= 1100 ? 4 : 0;
    m.usableWidth = std::max(0, width - 2 * m.sideMargin);
    m.wide = m.usableWidth >= 1100;
    if (m.wide) {
        m.gap = m.usableWidth >= 1450 ? 24 : m.usableWidth >= 1280 ? 20 : 16;
        // A quarter of 1100 would be 275, which the clamp lifts to 280; from 1280 usable on, the
        // sidebar stays at 320.
        m.sidebarWidth = std::clamp(int(m.usableWidth * 0.25), 280, 320);
    }
    return m;
}

// ---------------------------------------------------------------- EditorCardFrame

EditorCardFrame::EditorCardFrame(QWidget* parent) : QWidget(parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 18, 20, 20);
    m_column->setSpacing(12);
    repaintOnThemeChange(this);
}

// Appends to the column, so a card calls this before adding its content. The label comes back
// without text, and its font is taken from the theme once, here.
QLabel* EditorCardFrame::addHeading(QWidget* beside) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(ThemeHub::current().text.titleMedium.withWeight(800).font());
    row->addWidget(title);
    if (beside) row->addWidget(beside, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_column->addLayout(row);
    return title;
}

void EditorCardFrame::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(theme.card.color.isValid() ? theme.card.color : theme.scheme.surface);
    p.setPen(QPen(theme.card.border.isValid() ? theme.card.border : theme.divider,
                  std::max<qreal>(theme.card.borderWidth, 1.0)));
    // A theme radius of 40 is cut to 26, and a radius of 0 becomes 24.
    const qreal r = theme.card.radius > 0 ? std::min<qreal>(theme.card.radius, 26) : 24;
    // The pen runs along the middle of the outline, so the inset of 1 keeps strokes up to 2 px
    // wide inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
}

// ---------------------------------------------------------------- EditorLayout

EditorLayout::EditorLayout(Cards cards, QWidget* parent) : QWidget(parent), m_cards(cards) {
    setObjectName(QStringLiteral("editor-layout"));
    m_main = makeScroll(QStringLiteral("editor-main-column"));
    m_sidebar = makeScroll(QStringLiteral("editor-sidebar"));
    // The cast relies on makeScroll() giving its content widget a QVBoxLayout.
    m_mainColumn = static_cast<QVBoxLayout*>(m_main->widget()->layout());
    m_sideColumn = static_cast<QVBoxLayout*>(m_sidebar->widget()->layout());
    arrange(false);
}

QScrollArea* EditorLayout::makeScroll(const QString& name) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, kBottomClearance);
    column->setSpacing(kCardGap);
    scroll->setWidget(content);
    return scroll;
}

// Adding a card to a column also reparents it to that column's content widget, which is how it
// changes scroll area. Null cards are skipped.
void EditorLayout::fill(QVBoxLayout* column, const QList<QWidget*>& cards) {
    for (QWidget* card : cards) {
        if (card) column->addWidget(card);
    }
}

void EditorLayout::arrange(bool wide) {
    m_wide = wide;
    m_arranged = true;
    // Both columns are cleared first, or stretches and the nested narrow group would pile up with
    // each switch.
    empty(m_mainColumn);
    empty(m_sideColumn);
    if (wide) {
        fill(m_mainColumn,
             {m_cards.header, m_cards.attachments, m_cards.writing, m_cards.placeAndMood});
        fill(m_sideColumn, {m_cards.ai, m_cards.tags});
        m_sideColumn->addStretch(1);
        m_sidebar->show();
    } else {
        // The attachments lead on narrow windows, the header right under them.
        auto* top = new QVBoxLayout;
        top->setSpacing(kNarrowHeaderGap);
        if (m_cards.attachments) top->addWidget(m_cards.attachments);
        if (m_cards.header) top->addWidget(m_cards.header);
        // The nested layout gives these two cards a gap of 10 while the rest keep 16.
        m_mainColumn->addLayout(top);
        fill(m_mainColumn, {m_cards.writing, m_cards.placeAndMood, m_cards.ai, m_cards.tags});
        m_sidebar->hide();
    }
    // Takes the spare height, so short content stays at the top.
    m_mainColumn->addStretch(1);
}

void EditorLayout::resizeEvent(QResizeEvent*) {
    m_metrics = editorLayoutMetrics(width());
    if (m_metrics.wide != m_wide || !m_arranged) arrange(m_metrics.wide);
    place();
}

void EditorLayout::place() {
    const int m = m_metrics.sideMargin;
    if (m_wide) {
        // For a width of 1280 the main column is 1264 - 16 - 316 = 932 wide at x = 8, and the
        // sidebar runs from 956 to 1272, leaving the right margin of 8.
        const int mainWidth = m_metrics.usableWidth - m_metrics.gap - m_metrics.sidebarWidth;
        m_main->setGeometry(m, 0, mainWidth, height());
        m_sidebar->setGeometry(m + mainWidth + m_metrics.gap, 0, m_metrics.sidebarWidth, height());
    } else {
        m_main->setGeometry(m, 0, m_metrics.usableWidth, height());
    }
}

}  // namespace velmora
