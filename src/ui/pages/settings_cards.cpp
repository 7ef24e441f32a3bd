/*
 * Supplies the themed building blocks of a settings page: labels by text role, an icon tile, a
 * status chip, a section card that can fold, a switch row and an icon choice card. The painted
 * widgets read ThemeHub::current() while they paint, so a theme change needs just a repaint,
 * whereas SettingsLabel copies font and colour into itself and restyles on themeChanged. The
 * widgets hold display state and report wishes through signals or clicks; storing a setting is
 * left to the owner, which passes the result back through setters such as setOn or setSelected.
 * Long summaries and option labels go through clampLines, which needs the font and width they are
 * drawn with.
 */
#include "ui/pages/settings_cards.h"

#include "kit/action_button.h"
#include "kit/context_tooltip.h"
#include "kit/theme_hub.h"
#include "kit/toggle_switch.h"
#include "ui/widgets/app_icon_badge.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {
namespace {

// Maps a role to the theme's text style at the moment of the call, so the result goes stale when
// the theme changes; SettingsLabel::restyle asks again then. The return after the switch covers a
// value outside the enum.
DiaryTextStyle styleFor(const DiaryTheme& t, SettingsTextRole role) {
    switch (role) {
        case SettingsTextRole::title:
            return t.text.titleMedium.withWeight(700);
        case SettingsTextRole::hint: {
            DiaryTextStyle s = t.text.bodySmall.withColor(t.mutedText());
            s.lineHeight = 1.4;
            return s;
        }
        case SettingsTextRole::summary:
            return t.text.labelLarge.withColor(t.scheme.onSurface);
        case SettingsTextRole::label:
            return t.text.titleSmall.withWeight(700).withColor(t.scheme.onSurface);
        case SettingsTextRole::body:
            return t.text.bodyMedium.withColor(t.mutedText());
        case SettingsTextRole::error:
            return t.text.bodySmall.withColor(t.scheme.error);
    }
    return t.text.bodyMedium;
}

// The text cut to at most lines lines of width, the last one ending in "…".
QString clampLines(const QString& text, const QFont& font, int width, int lines) {
    // With no line limit, no width yet or no text there is nothing to measure, so the text goes
    // back uncut.
    if (lines <= 0 || width <= 0 || text.isEmpty()) return text;
    // QTextLayout finds the break positions for this font and width. Lines before the limit are
    // copied as they were broken; the last permitted line takes all the remaining text and elides
    // it. With lines = 2 and text that needs three, the first line is copied and the second starts
    // at its own textStart, holding the rest cut to width.
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaking inside a word is the fallback, so a long path or model name without spaces still
    // stays within the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList out;
    int consumed = 0;
    while (true) {
        QTextLine line = layout.createLine();
        // createLine gives an invalid line once the text is used up, which ends the loop for text
        // that needs fewer lines than permitted.
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (out.size() == lines - 1) {
            // Any line breaks in the remainder become single spaces, so it can be elided as one
            // line. elidedText returns it unchanged when it fits, so the "…" appears just for text
            // that is too long.
            const QString rest = text.mid(line.textStart()).simplified();
            out << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            consumed = int(text.size());
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    Q_UNUSED(consumed);
    // The breaks found here are written into the text as newlines, so the drawn lines follow this
    // measurement.
    return out.join(QLatin1Char('\n'));
}

}  // namespace

// ---------------------------------------------------------------- SettingsLabel

SettingsLabel::SettingsLabel(SettingsTextRole role, QWidget* parent)
    : QLabel(parent), m_role(role) {
    // Set before any text arrives, so markup in a name or an error message is shown as typed
    // instead of being rendered.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    restyle();
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, &SettingsLabel::restyle);
}

// Limits the height, not the text: anything beyond it is clipped, so a caller that wants an
// ellipsis has to shorten the text as well. With a line spacing of 18 and two lines the cap is 18
// * 2 + 2 = 38 pixels. Zero or less lifts the cap.
void SettingsLabel::setMaxLines(int lines) {
    m_maxLines = lines;
    if (lines > 0) {
        const QFontMetrics fm(font());
        setMaximumHeight(fm.lineSpacing() * lines + 2);
    } else {
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// Takes font and colour afresh from the current theme. It runs once from the constructor and again
// on each themeChanged.
void SettingsLabel::restyle() {
    const DiaryTextStyle style = styleFor(ThemeHub::current(), m_role);
    setFont(style.font());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, style.color);
    setPalette(pal);
    // HexArgb keeps the alpha of the colour, which the plain #RRGGBB form would drop for
    // translucent text colours.
    setStyleSheet(QStringLiteral("color: %1;").arg(style.color.name(QColor::HexArgb)));
    // The height cap was computed from the former font, so it is worked out again after setFont.
    if (m_maxLines > 0) setMaxLines(m_maxLines);
}


// ---------------------------------------------------------------- SettingsIconTile

SettingsIconTile::SettingsIconTile(AppGlyph glyph, QWidget* parent)
    : QWidget(parent), m_glyph(glyph) {
    setFixedSize(44, 44);
    repaintOnThemeChange(this);
}

void SettingsIconTile::paintEvent(QPaintEvent*) {
    const auto& s = ThemeHub::current().scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset keeps the one pixel outline inside the widget: on the 44 pixel tile
    // the box runs from 0.5 to 43.5 and the pen covers 0 to 44.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, withAlpha(s.primary, 0.18));
    gradient.setColorAt(1, withAlpha(s.secondary, 0.08));
    p.setBrush(gradient);
    p.setPen(QPen(withAlpha(s.primary, 0.18), 1));
    p.drawRoundedRect(box, 18, 18);
    // A 20 pixel glyph with 12 on each side fills the fixed 44 pixels, so tile size and glyph
    // rectangle have to change together.
    paintGlyph(p, m_glyph, QRectF(12, 12, 20, 20), s.primary);
}

// ---------------------------------------------------------------- StatusChip

StatusChip::StatusChip(QWidget* parent) : QWidget(parent) {
    // The fixed policy makes a layout keep to sizeHint, so the chip hugs its text instead of
    // stretching across the row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void StatusChip::setText(const QString& text) {
    m_text = text;
    // The width follows the text, so the layout has to ask for the size again; update() alone
    // would repaint the new text in the old width.
    updateGeometry();
    update();
}

// Measures with the same weight 700 font that paintEvent draws with; if the two differ, the text
// no longer fits its chip. A text 60 wide and 16 high gives 82 by 24, that is 11 at each side and
// 4 above and below.
QSize StatusChip::sizeHint() const {
    const QFontMetrics fm(ThemeHub::current().text.labelMedium.withWeight(700).font());
    return {fm.horizontalAdvance(m_text) + 22, fm.height() + 8};
}

void StatusChip::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(t.scheme.secondaryContainer, 0.8));
    // A radius of half the height turns both ends into half circles.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setFont(t.text.labelMedium.withWeight(700).font());
    p.setPen(t.scheme.onSecondaryContainer);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// ---------------------------------------------------------------- SettingsSectionCard

namespace {

// Draws the fold arrow and delivers the click. Its m_open is a copy for painting; the card holds
// the real state and passes it in through setOpen, so a click changes the arrow by way of
// SettingsSectionCard::toggle.
class ChevronButton : public QAbstractButton {
public:
    explicit ChevronButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        repaintOnThemeChange(this);
    }
    void setOpen(bool open) {
        m_open = open;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& t = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Focus gets the same highlight as hovering, so keyboard users can see where they are.
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(t.scheme.primary, 0.08));
            p.drawEllipse(QRectF(rect()));
        }
        paintGlyph(p, m_open ? AppGlyph::chevronUp : AppGlyph::chevronDown, QRectF(7, 7, 22, 22),
                   t.mutedText());
    }

private:
    bool m_open = false;
};

}  // namespace

// Builds the head and an empty content column that the owner fills through contentLayout(). An
// expandable card starts closed with its content hidden; a fixed card shows its content from the
// start, although isOpen() stays false for it. m_chevron is set only for expandable cards.
SettingsSectionCard::SettingsSectionCard(AppGlyph glyph, bool expandable, QWidget* parent)
    : QWidget(parent), m_expandable(expandable) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    m_head = new QWidget(this);
    auto* headRow = new QHBoxLayout(m_head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(14);
    headRow->addWidget(new SettingsIconTile(glyph, m_head), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = new SettingsLabel(SettingsTextRole::title, m_head);
    m_hint = new SettingsLabel(SettingsTextRole::hint, m_head);
    m_summary = new SettingsLabel(SettingsTextRole::summary, m_head);
    m_summary->setObjectName(QStringLiteral("settings-section-summary"));
    m_summary->setVisible(false);
    texts->addWidget(m_title);
    texts->addWidget(m_hint);
    texts->addWidget(m_summary);
    headRow->addLayout(texts, 1);
    if (expandable) {
        auto* chevron = new ChevronButton(m_head);
        chevron->setObjectName(QStringLiteral("settings-section-chevron"));
        m_chevron = chevron;
        headRow->addWidget(chevron, 0, Qt::AlignTop);
        connect(chevron, &QAbstractButton::clicked, this, &SettingsSectionCard::toggle);
        // Labels have no clicked signal, so the card watches their events and treats a release of
        // the left button as a tap. The same filter also refits the summary when its label is
        // resized.
        for (QWidget* w : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_hint),
                           static_cast<QWidget*>(m_summary)}) {
            w->installEventFilter(this);
            w->setCursor(Qt::PointingHandCursor);
        }
    }
    column->addWidget(m_head);
    m_content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(14);
    column->addWidget(m_content);
    m_content->setVisible(!expandable);
    repaintOnThemeChange(this);
}

void SettingsSectionCard::setTitle(const QString& title) {
    m_title->setText(title);
}
void SettingsSectionCard::setHint(const QString& hint) {
    m_hint->setText(hint);
}

void SettingsSectionCard::setSummary(const QString& summary) {
    // The label holds a shortened text, so the full one is kept beside it as a property. Each new
    // fit starts from the full text; cutting an already cut text could not bring words back when
    // the card opens or widens.
    m_summary->setProperty("fullText", summary);
    refreshSummary();
}

QString SettingsSectionCard::summary() const {
    return m_summary->property("fullText").toString();
}

// Shows the summary on expandable cards with text that is not blank, cut to four lines while open
// and two while closed.
void SettingsSectionCard::refreshSummary() {
    const QString full = summary();
    const bool show = m_expandable && !full.trimmed().isEmpty();
    m_summary->setVisible(show);
    if (!show) return;
    const int lines = m_open ? 4 : 2;
    m_summary->setMaxLines(lines);
    // Before the first layout the label may have no width, so 400 stands in for it; the resize
    // that follows fits the text to the real width in eventFilter.
    const int width = m_summary->width() > 0 ? m_summary->width() : 400;
    m_summary->setText(clampLines(full, m_summary->font(), width, lines));
}

void SettingsSectionCard::setOpen(bool open) {
    // Returning when nothing changes keeps openChanged to real changes. The check on m_expandable
    // also guards the cast below, since a fixed card has no chevron.
    if (!m_expandable || m_open == open) return;
    // Stored first, because refreshSummary reads m_open to choose the number of lines. The signal
    // goes out last, when content, arrow and summary already match the new state.
    m_open = open;
    m_content->setVisible(open);
    static_cast<ChevronButton*>(m_chevron)->setOpen(open);
    refreshSummary();
    Q_EMIT openChanged(open);
}

bool SettingsSectionCard::eventFilter(QObject* watched, QEvent* event) {
    // Watched here are the title, hint and summary labels. Returning true ends the event, so the
    // label does not handle the release as well; other mouse buttons pass through.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            toggle();
            return true;
        }
    }
    if (watched == m_summary && event->type() == QEvent::Resize) {
        const QString full = summary();
        const QString fitted =
            clampLines(full, m_summary->font(), m_summary->width(), m_open ? 4 : 2);
        // Text is set just when the fit differs, which spares the layout a new round for a resize
        // that breaks the lines in the same places.
        if (fitted != m_summary->text()) m_summary->setText(fitted);
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsSectionCard::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(
        0, alphaBlend(withAlpha(t.scheme.primary, t.isDark() ? 0.08 : 0.04), t.cardColor()));
    gradient.setColorAt(1, t.cardColor());
    p.setBrush(gradient);
    p.setPen(QPen(t.card.border, t.card.borderWidth));
    const qreal r = t.card.radius;
    p.drawRoundedRect(box, r, r);
}

// ---------------------------------------------------------------- SettingsToggleRow

SettingsToggleRow::SettingsToggleRow(QWidget* parent) : QWidget(parent) {
    // Lays out label, tooltip, hint and chip on the left and the switch on the right. The switch's
    // request is forwarded as the row's own signal; the row stores nothing, so the owner answers
    // with setOn once it knows the value.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(4);
    m_label = new SettingsLabel(SettingsTextRole::title, this);
    // Without wrapping the label takes just the width of its text, so the tooltip icon sits right
    // beside it and the stretch takes the rest.
    m_label->setWordWrap(false);
    m_tooltip = new ContextTooltip(QString(), this);
    labelRow->addWidget(m_label);
    labelRow->addWidget(m_tooltip);
    labelRow->addStretch(1);
    texts->addLayout(labelRow);
    m_hint = new SettingsLabel(SettingsTextRole::hint, this);
    texts->addWidget(m_hint);
    m_chip = new StatusChip(this);
    texts->addWidget(m_chip, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    m_switch = new ToggleSwitch(this);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &ToggleSwitch::toggleRequested, this, &SettingsToggleRow::toggleRequested);
    repaintOnThemeChange(this);
}

void SettingsToggleRow::setTexts(const QString& label, const QString& hint, const QString& onText,
                                 const QString& offText) {
    m_label->setText(label);
    m_tooltip->setHelpText(hint);
    m_hint->setText(hint);
    // Both chip texts are kept, so setOn can swap them later without access to the strings.
    m_onText = onText;
    m_offText = offText;
    refreshChip();
}

void SettingsToggleRow::setOn(bool on) {
    // The switch comes first, because refreshChip reads the chip's text from the switch's state.
    m_switch->setOn(on);
    refreshChip();
}

bool SettingsToggleRow::isOn() const {
    return m_switch->isOn();
}

void SettingsToggleRow::setBusy(bool busy) {
    // Only the switch is disabled; label, hint and tooltip stay readable while a change is under
    // way.
    m_switch->setEnabled(!busy);
}

QString SettingsToggleRow::chipText() const {
    return m_chip->text();
}

void SettingsToggleRow::refreshChip() {
    m_chip->setText(m_switch->isOn() ? m_onText : m_offText);
}

void SettingsToggleRow::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(withAlpha(t.scheme.surface, 0.58));
    p.setPen(QPen(withAlpha(t.scheme.outlineVariant, 0.34), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
}

// ---------------------------------------------------------------- IconOptionCard

IconOptionCard::IconOptionCard(AppIconPreset preset, QWidget* parent)
    : QAbstractButton(parent), m_preset(preset) {
    setObjectName(QStringLiteral("settings-icon-option-") + toName(preset));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_badge = new AppIconBadge(52, this);
    m_badge->setPreset(preset);
    // Lets clicks on the badge fall through to the button beneath it.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres the 52 pixel badge in the 134 pixel card: (134 - 52) / 2 gives x = 41. The badge is
    // placed by hand, without a layout, so these numbers have to agree with sizeHint and
    // paintEvent.
    m_badge->move((134 - 52) / 2, 14);
    setFixedWidth(134);
    repaintOnThemeChange(this);
}

void IconOptionCard::setLabel(const QString& label) {
    setText(label);
    updateGeometry();
    update();
}

void IconOptionCard::setSelected(bool selected) {
    m_selected = selected;
    update();
}

QSize IconOptionCard::sizeHint() const {
    const QFontMetrics fm(ThemeHub::current().text.bodyMedium.font());
    // From the top: 14 margin, 52 badge, 10 gap, two text lines and 14 margin. With a line spacing
    // of 20 that is 130. Two lines are reserved even for a short label, so cards in a row have
    // equal heights.
    return {134, 14 + 52 + 10 + fm.lineSpacing() * 2 + 14};
}

void IconOptionCard::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    const auto& s = t.scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    if (m_selected) {
        gradient.setColorAt(0, withAlpha(s.primary, 0.18));
        gradient.setColorAt(1, withAlpha(s.secondary, 0.08));
        p.setPen(QPen(s.primary, 1.6));
    } else {
        gradient.setColorAt(0, withAlpha(t.cardColor(), 0.92));
        gradient.setColorAt(1, withAlpha(s.surface, 0.72));
        p.setPen(QPen(withAlpha(s.outlineVariant, 0.46), 1));
    }
    p.setBrush(gradient);
    p.drawRoundedRect(box, 22, 22);
    QFont font = t.text.bodyMedium.withWeight(m_selected ? 700 : 500).font();
    p.setFont(font);
    p.setPen(s.onSurface);
    // Starts below the badge at 14 + 52 + 10 = 76 and leaves 14 at each side, so the text has 134
    // - 28 = 106 pixels. The label is clamped to two lines of that width with the font it is drawn
    // in, which depends on the selection.
    const QRectF textBox(14, 14 + 52 + 10, width() - 28, height() - (14 + 52 + 10) - 10);
    p.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               clampLines(text(), font, int(textBox.width()), 2));
}

}  // namespace velmora
