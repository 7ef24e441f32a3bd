/*
 * Builds a media preview page from a header, a media panel and a card of short metadata texts.
 * Heights are asked for from the outside in: the stage asks the card, the card its items, and an
 * item its elided value, which breaks its text into lines to count them. Positions are then set in
 * the resize handlers, with the same arithmetic as the measuring, so the two must change together.
 * The card and the header follow theme changes by signal. The page frame holds the header over a
 * replaceable body and calls the subclass for its texts when the language changes.
 */
#include "ui/pages/media_preview_parts.h"

#include "kit/action_button.h"
#include "kit/app_router.h"
#include "kit/diary_theme.h"
#include "kit/theme_hub.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {
namespace {

constexpr int kCardPaddingH = 22;
constexpr int kCardPaddingV = 16;
constexpr int kRuleGap = 20;
constexpr int kVerticalRuleHeight = 56;

// Changes the one role in a copy of the widget's palette, so its other colours stay as they are.
void setTextColor(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    w->setPalette(pal);
}

}  // namespace

// ElidedTextLabel

ElidedTextLabel::ElidedTextLabel(int maxLines, QWidget* parent) : QWidget(parent), m_maxLines(maxLines) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedTextLabel::setText(const QString& text) {
    m_text = text;
    // Another text may need another number of lines, so the parent layout has to ask for the
    // height again. A new colour only needs a repaint.
    updateGeometry();
    update();
}

void ElidedTextLabel::setColor(const QColor& color) {
    m_color = color;
    update();
}

// Breaks the text as paintEvent() does and counts the lines, stopping at m_maxLines. Empty text
// still takes one line, so the widget does not collapse. Two lines of 19.2 px give 38.4, rounded
// up to 39 so the last line is not cut.
int ElidedTextLabel::heightForWidth(int width) const {
    const QFontMetricsF fm(font());
    QTextLayout layout(m_text, font());
    layout.beginLayout();
    int lines = 0;
    while (lines < m_maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width decides how much text this line takes and so where the next one starts. The
        // card can pass zero or less when it is narrower than its padding, hence the lower bound
        // of 1.
        line.setLineWidth(qMax(1, width));
        ++lines;
    }
    layout.endLayout();
    return int(std::ceil(fm.height() * qMax(1, lines)));
}

QSize ElidedTextLabel::sizeHint() const {
    const QFontMetricsF fm(font());
    // Text 250 px wide asks for 250 px; longer text stops at 400 px and asks for the height it has
    // when wrapped there.
    return {int(std::ceil(qMin(fm.horizontalAdvance(m_text), 400.0))), heightForWidth(400)};
}

QSize ElidedTextLabel::minimumSizeHint() const { return {40, QFontMetrics(font()).height()}; }

void ElidedTextLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    p.setFont(font());
    const QFontMetricsF fm(font());
    QTextLayout layout(m_text, font());
    // The layout serves only to find the line breaks. The strings are drawn one by one below, at
    // the baseline, which is the line's top plus the ascent.
    layout.beginLayout();
    qreal y = 0;
    for (int i = 0; i < m_maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width());
        // With two lines and 100 characters, a second line covering 40 to 74 ends at 75, short of
        // 100, so everything from 40 on is elided into the width. simplified() turns line breaks
        // in that rest into spaces, as it must fit on one line.
        const bool last = i == m_maxLines - 1;
        const int end = line.textStart() + line.textLength();
        if (last && end < m_text.size()) {
            // The rest of the text goes on this line, cut with an ellipsis.
            const QString rest = m_text.mid(line.textStart()).simplified();
            p.drawText(QPointF(0, y + fm.ascent()), fm.elidedText(rest, Qt::ElideRight, width()));
        } else {
            p.drawText(QPointF(0, y + fm.ascent()), m_text.mid(line.textStart(), line.textLength()).trimmed());
        }
        y += fm.height();
    }
    layout.endLayout();
}

// MetadataItem

MetadataItem::MetadataItem(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_label = new QLabel(this);
    m_label->setObjectName(name + QStringLiteral("-label"));
    m_label->setTextFormat(Qt::PlainText);
    m_value = new ElidedTextLabel(2, this);
    m_value->setObjectName(name + QStringLiteral("-value"));
    column->addWidget(m_label);
    column->addWidget(m_value);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    applyTheme();
}

void MetadataItem::setTexts(const QString& label, const QString& value) {
    m_label->setText(label);
    m_value->setText(value);
    updateGeometry();
}

QString MetadataItem::label() const { return m_label->text(); }
QString MetadataItem::value() const { return m_value->text(); }

int MetadataItem::heightForWidth(int width) const {
    // The 6 is the spacing of the column set in the constructor; both have to stay equal, or the
    // value gets too little or too much room.
    return m_label->sizeHint().height() + 6 + m_value->heightForWidth(width);
}

// An item does not listen for theme changes itself: its constructor calls this once, and the card
// calls it again after a change.
void MetadataItem::applyTheme() {
    const DiaryTheme& t = ThemeHub::current();
    m_label->setFont(t.text.labelMedium.font());
    setTextColor(m_label, t.mutedText());
    m_value->setFont(t.text.titleMedium.font());
    m_value->setColor(t.scheme.onSurface);
}

// MetadataCard

MetadataCard::MetadataCard(std::vector<MetadataItem*> items, QWidget* parent)
    : QWidget(parent), m_items(std::move(items)) {
    setObjectName(QStringLiteral("media-metadata-card"));
    // The items become children of the card, which deletes them with itself. m_items keeps plain
    // pointers, so an item must not be deleted on its own while the card lives.
    for (MetadataItem* item : m_items) item->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] {
        for (MetadataItem* item : m_items) item->applyTheme();
        update();
    });
}

void MetadataCard::setWide(bool wide) {
    if (m_wide == wide) return;
    m_wide = wide;
    updateGeometry();
    // Switching the mode need not change the card's size, and then no resizeEvent follows, so the
    // items are placed here directly.
    layoutItems();
    update();
}

int MetadataCard::heightForWidth(int width) const {
    const int inner = width - 2 * kCardPaddingH;
    const int n = int(m_items.size());
    if (n == 0) return 0;
    if (m_wide) {
        // Between two columns lie 20 px, a 1 px rule and 20 px. A card 920 px wide with three
        // items has 876 px inside, less 2 * 41 = 82, which leaves 794 / 3 = 264 px a column.
        const int column = (inner - (n - 1) * (2 * kRuleGap + 1)) / n;
        int tallest = kVerticalRuleHeight;
        for (MetadataItem* item : m_items) tallest = qMax(tallest, item->heightForWidth(column));
        return tallest + 2 * kCardPaddingV;
    }
    int total = 2 * kCardPaddingV;
    for (int i = 0; i < n; ++i) {
        total += m_items[size_t(i)]->heightForWidth(inner);
        // Stacked items are 25 px apart: 12 px, the 1 px rule and 12 px. The last one has no gap
        // after it.
        if (i + 1 < n) total += 2 * 12 + 1;
    }
    return total;
}

void MetadataCard::resizeEvent(QResizeEvent*) { layoutItems(); }

void MetadataCard::layoutItems() {
    const int n = int(m_items.size());
    if (n == 0) return;
    const int inner = width() - 2 * kCardPaddingH;
    if (m_wide) {
        // The same column width as in heightForWidth(); if they differed, values could wrap into
        // more lines than the card has height for.
        const int column = (inner - (n - 1) * (2 * kRuleGap + 1)) / n;
        int x = kCardPaddingH;
        const int h = height() - 2 * kCardPaddingV;
        for (MetadataItem* item : m_items) {
            const int ih = item->heightForWidth(column);
            // Centres the item vertically, so items with one and two value lines share a middle
            // line with the rules.
            item->setGeometry(x, kCardPaddingV + (h - ih) / 2, column, ih);
            x += column + 2 * kRuleGap + 1;
        }
    } else {
        int y = kCardPaddingV;
        for (MetadataItem* item : m_items) {
            const int ih = item->heightForWidth(inner);
            item->setGeometry(kCardPaddingH, y, inner, ih);
            y += ih + 2 * 12 + 1;
        }
    }
}

void MetadataCard::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts a 1 px border on pixel centres, which keeps it sharp under
    // antialiasing and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = qMin<qreal>(t.card.radius, 24);
    p.setPen(QPen(t.card.border, t.card.borderWidth));
    p.setBrush(t.card.color);
    p.drawRoundedRect(box, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(t.divider.isValid() ? t.divider : withAlpha(t.scheme.outline, 0.3));
    // Written as i + 1 < size because size() is unsigned: size() - 1 would wrap around for a card
    // without items.
    for (size_t i = 0; i + 1 < m_items.size(); ++i) {
        const QRect g = m_items[i]->geometry();
        if (m_wide) {
            // Takes the place from the item as layoutItems() left it. QRect::right() is x + width
            // - 1, hence the + 1: an item at 22 with width 264 has right() 285, so the rule stands
            // at 306 and the next item starts at 327.
            const qreal x = g.right() + 1 + kRuleGap;
            p.drawRect(QRectF(x, height() / 2.0 - kVerticalRuleHeight / 2.0, 1, kVerticalRuleHeight));
        } else {
            const qreal y = g.bottom() + 1 + 12;
            p.drawRect(QRectF(kCardPaddingH, y, width() - 2 * kCardPaddingH, 1));
        }
    }
}

// PreviewStage

PreviewStage::PreviewStage(QWidget* panel, MetadataCard* card, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_card(card) {
    setObjectName(QStringLiteral("media-preview-stage"));
    // The stage takes over both widgets as children and places them by hand in resizeEvent(),
    // without a layout.
    panel->setParent(this);
    card->setParent(this);
}

QRect PreviewStage::panelGeometry(const QSize& stage) const {
    const bool wide = stage.width() >= wideBreakpoint;
    const int cardWidth = qMin(stage.width(), MetadataCard::maxWidth);
    // The card measures itself in its present mode, wide or stacked, which is why resizeEvent()
    // calls setWide() before asking for the panel's place.
    const int cardHeight = m_card->heightForWidth(cardWidth);
    const int available = qMax(0, stage.height() - cardHeight - 6);
    const int panelWidth = qMin(stage.width(), wide ? 1180 : 860);
    // For a stage of 1000 x 700 and a card 88 px high, 606 px are available: the panel gets 484
    // px, and its top is at (606 - 484) * 0.55 = 67.
    const int panelHeight = int(available * 0.8);
    // A little below the centre of the space above the card.
    const int top = int((available - panelHeight) * 0.55);
    return QRect((stage.width() - panelWidth) / 2, top, panelWidth, panelHeight);
}

void PreviewStage::resizeEvent(QResizeEvent*) {
    const bool wide = width() >= wideBreakpoint;
    m_card->setWide(wide);
    const int cardWidth = qMin(width(), MetadataCard::maxWidth);
    const int cardHeight = m_card->heightForWidth(cardWidth);
    const QRect panel = panelGeometry(size());
    m_panel->setGeometry(panel);
    // In a stage too low for the card this is 0: the panel gets no height and the card starts at
    // 6, cut off at the bottom.
    const int available = qMax(0, height() - cardHeight - 6);
    m_card->setGeometry((width() - cardWidth) / 2, available + 6, cardWidth, cardHeight);
}

// DetailPageHeader

DetailPageHeader::DetailPageHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("detail-page-header"));
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    m_back = new ActionButton(QString(), this);
    m_back->setObjectName(QStringLiteral("detail-back-button"));
    m_back->setGlyph(AppGlyph::back);
    m_back->setVariant(ActionButtonVariant::tinted);
    m_back->setMinHeight(40);
    m_back->setPadding(QMargins(11, 8, 11, 8));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("preview-page-title"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    auto* balance = new QWidget(this);
    balance->setFixedSize(m_back->sizeHint());
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
    bar->addWidget(balance);
    auto applyTheme = [this] {
        const DiaryTheme& t = ThemeHub::current();
        m_title->setFont(t.text.titleMedium.font());
        setTextColor(m_title, t.scheme.onSurface);
    };
    applyTheme();
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, applyTheme);
}

void DetailPageHeader::setTitle(const QString& title) {
    m_title->setText(title);
}
QString DetailPageHeader::title() const {
    return m_title->text();
}

void DetailPageHeader::setOnBack(std::function<void()> action) {
    m_back->setOnPressed(std::move(action));
}

void DetailPageHeader::setBackPops(AppRouter* router) {
    setOnBack([router = QPointer<AppRouter>(router)] {
        if (router) router->pop();
    });
}

// PreviewPageFrame

PreviewPageFrame::PreviewPageFrame(QWidget* parent) : ThemedShellBackground(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 18, 24, 24);
    m_layout->setSpacing(18);
    m_header = new DetailPageHeader(this);
    m_layout->addWidget(m_header);
}

void PreviewPageFrame::setBody(QWidget* body) {
    // Deleting the old body also takes it out of the layout. m_body is a QPointer, so a body
    // deleted elsewhere reads as null and this does nothing. The new body must be a different
    // widget from the present one.
    delete m_body;
    m_body = body;
    m_layout->addWidget(body, 1);
}

QLabel* PreviewPageFrame::showEmptyState(const QString& name) {
    // Created without text: the subclass fills it in retranslate(), finding it through
    // emptyState(), which is null once another body has replaced the label.
    m_empty = makeEmptyStateLabel(QString(), name, this);
    setBody(m_empty);
    return m_empty;
}

QLabel* PreviewPageFrame::emptyState() const {
    return m_empty;
}

void PreviewPageFrame::changeEvent(QEvent* event) {
    ThemedShellBackground::changeEvent(event);
    // The constructor does not call retranslate(), which is pure virtual at that point, so a
    // subclass has to set its first texts itself.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

QLabel* makeEmptyStateLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    const DiaryTheme& t = ThemeHub::current();
    label->setFont(t.text.bodyLarge.font());
    setTextColor(label, t.mutedText());
    return label;
}

}  // namespace velmora
