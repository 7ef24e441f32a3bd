/*
 * Builds the read-only page of one diary entry, all of it in the constructor: title, pills, tags,
 * photo and video grid, text, AI panel and recordings, from top to bottom. Title and first pill
 * row are always there, while a later block is added only if the entry has something for it. Label
 * texts, fonts and colours are taken from the current strings and theme at that moment, whereas
 * the tinted panels look up the theme at each paint. The one action handled here is a tap in the
 * grid, which pushes a preview route with the tapped item as its payload.
 */
#include "ui/widgets/entry_readonly_view.h"

#include "kit/app_router.h"
#include "kit/pill.h"
#include "core/localization/app_strings.h"
#include "kit/theme_hub.h"
#include "core/container/guarded_task.h"
#include "ui/models/image_preview_data.h"
#include "ui/media/audio_attachment_tile.h"
#include "ui/media/image_media_grid.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Absent, empty and whitespace-only all count as no text. A true result also means the optional
// holds a value, which the constructor relies on when it dereferences the AI texts.
bool hasText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// The parent may be null for a label that a panel adopts right afterwards, as the AI blocks do.
QLabel* label(const QString& text, const DiaryTextStyle& style, const QColor& color, QWidget* parent,
              bool selectable = false) {
    auto* l = new QLabel(parent);
    // Titles, texts and AI replies are shown as written: markup in them must
    // not render, let alone load pictures from disk.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setWordWrap(true);
    l->setFont(style.font());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    if (selectable) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Pills that wrap onto new lines.
class PillFlow : public QWidget {
public:
    explicit PillFlow(QWidget* parent) : QWidget(parent) {}
    // Only records the pill; its place is set at the next resize, so pills go in before the flow
    // gets its size.
    void add(QWidget* pill) {
        pill->setParent(this);
        m_items << pill;
    }
    bool hasHeightForWidth() const override { return true; }
    // Measuring and placing share one walk, so the height reported for a width is the one the
    // pills then take up.
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // With width 300 and pills 120, 100 and 90 wide, all 30 high, the first two sit at x 0 and
    // 128. The third would end at 236 + 90 = 326, so it starts a new row at y 38, and the result
    // is 68.
    int place(int width, bool apply) const {
        int x = 0, y = 0, row = 0;
        for (QWidget* item : m_items) {
            const QSize s = item->sizeHint();
            // Without the x > 0 test, a pill wider than the whole row would wrap even from an
            // empty row and leave a gap above it. It keeps its row instead and is cut to the width
            // below.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += row + 8;
                row = 0;
            }
            if (apply) item->setGeometry(x, y, std::min(s.width(), width), s.height());
            x += s.width() + 8;
            row = std::max(row, s.height());
        }
        // y is the top of the last row, so that row's height is still to be added.
        return m_items.isEmpty() ? 0 : y + row;
    }
    QList<QWidget*> m_items;
};

// A lightly tinted rounded panel.
class TintedPanel : public QWidget {
public:
    TintedPanel(QWidget* parent, qreal alpha, qreal radius) : QWidget(parent), m_alpha(alpha), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& theme = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = theme.scheme.primary;
        // The AI blocks lie on a card that is tinted too, so their tint adds to the one beneath.
        fill.setAlphaF(m_alpha);
        p.setPen(QPen(theme.divider, 1));
        p.setBrush(fill);
        // The half-pixel inset centres the 1 px outline within the edge pixels, so it is neither
        // blurred over two pixels nor cut off at the border.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    qreal m_alpha;
    qreal m_radius;
};

// These pills only show something, so mouse events pass through them to the widget beneath.
Pill* pill(const QString& text, AppGlyph glyph, QWidget* parent) {
    auto* p = new Pill(text, parent);
    if (glyph != AppGlyph::none) p->setGlyph(glyph);
    p->setAttribute(Qt::WA_TransparentForMouseEvents);
    return p;
}

}  // namespace

// "walk" becomes "#walk" and "#walk" stays as it is; order and duplicates are kept. The entry's
// own tags don't go through here and are shown as stored.
QStringList EntryReadonlyView::displayedSuggestedTags(const QStringList& tags) {
    QStringList shown;
    for (const QString& tag : tags) {
        shown << (tag.startsWith(QLatin1Char('#')) ? tag : QStringLiteral("#") + tag);
    }
    return shown;
}

// The keys come in display order and also end up in the panels' object names. The constructor's
// last branch takes any key it doesn't test for, so a new key needs its own branch there.
QStringList EntryReadonlyView::aiBlocks(const DiaryEntryAiAnalysis& analysis) {
    QStringList blocks;
    if (!analysis.overviewText.trimmed().isEmpty()) blocks << QStringLiteral("overview");
    if (!analysis.suggestedTags.isEmpty()) blocks << QStringLiteral("tags");
    if (hasText(analysis.emotionalSupportText)) blocks << QStringLiteral("emotional");
    if (hasText(analysis.questionSuggestionText)) blocks << QStringLiteral("tips");
    return blocks;
}

EntryReadonlyView::EntryReadonlyView(const DiaryEntry& entry, AppRouter* router, QWidget* parent)
    : QWidget(parent), m_entry(entry), m_router(router) {
    setObjectName(QStringLiteral("entry-readonly-") + entry.id);
    const AppStrings s = AppStrings::current();
    const DiaryTheme& theme = ThemeHub::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // The stored title, with no fallback.
    auto* title = label(entry.title, theme.text.headlineMedium, theme.scheme.onSurface, this, true);
    title->setObjectName(QStringLiteral("entry-readonly-title"));
    layout->addWidget(title);

    auto* pills = new PillFlow(this);
    auto* mood = pill(s.moodLabel(entry.mood.id, entry.mood.label), AppGlyph::none, pills);
    mood->setLeading(entry.mood.emoji);
    pills->add(mood);
    pills->add(pill(s.formatDateTime(entry.createdAt), AppGlyph::clock, pills));
    if (entry.location && !entry.location->trimmed().isEmpty()) {
        pills->add(pill(*entry.location, AppGlyph::place, pills));
    }
    if (entry.trashedAt) pills->add(pill(s.trashedAtLabel(*entry.trashedAt), AppGlyph::bin, pills));
    layout->addWidget(pills);

    if (!entry.tags.isEmpty()) {
        auto* tags = new PillFlow(this);
        for (const QString& tag : entry.tags) tags->add(pill(tag, AppGlyph::none, tags));
        layout->addWidget(tags);
    }

    QList<DiaryMedia> visual;
    QList<DiaryMedia> audio;
    // Whatever isn't audio goes to the grid; each group keeps the entry's order.
    for (const DiaryMedia& m : entry.media) {
        (m.type == MediaType::audio ? audio : visual).append(m);
    }
    if (!visual.isEmpty()) {
        auto* grid = new ImageMediaGrid(3, 190, 1.08, this);
        grid->setObjectName(QStringLiteral("entry-readonly-media-grid"));
        grid->setItems(visual);
        grid->setTapAction([this](const DiaryMedia& m) { openMediaPreview(m); });
        layout->addWidget(grid);
    }

    // Trimming only decides whether there is text; the label gets it with its own leading and
    // trailing whitespace.
    if (!entry.content.trimmed().isEmpty()) {
        auto* content = label(entry.content, theme.text.bodyLarge, theme.scheme.onSurface, this, true);
        content->setObjectName(QStringLiteral("entry-readonly-content"));
        layout->addWidget(content);
    }

    if (entry.aiAnalysis && !entry.aiAnalysis->isEmpty()) {
        const DiaryEntryAiAnalysis& ai = *entry.aiAnalysis;
        auto* card = new TintedPanel(this, 0.05, 22);
        card->setObjectName(QStringLiteral("entry-ai-analysis"));
        auto* cl = new QVBoxLayout(card);
        cl->setContentsMargins(18, 16, 18, 18);
        cl->setSpacing(12);
        cl->addWidget(label(s.diaryAiToolsTitle(), theme.text.titleMedium.withWeight(800),
                            theme.scheme.onSurface, card));
        // Adopts a body made without a parent. It captures the constructor's locals by reference,
        // so it must not be kept beyond it.
        auto block = [&](const QString& key, const QString& heading, QWidget* body) {
            auto* panel = new TintedPanel(card, 0.07, 16);
            panel->setObjectName(QStringLiteral("entry-ai-block-") + key);
            auto* pl = new QVBoxLayout(panel);
            pl->setContentsMargins(14, 12, 14, 12);
            pl->setSpacing(6);
            pl->addWidget(label(heading, theme.text.labelLarge.withWeight(700), theme.scheme.onSurface, panel));
            body->setParent(panel);
            pl->addWidget(body);
            cl->addWidget(panel);
        };
        const QColor text = theme.scheme.onSurface;
        for (const QString& key : aiBlocks(ai)) {
            if (key == QLatin1String("overview")) {
                block(key, s.aiOverviewSectionTitle(), label(ai.overviewText.trimmed(), theme.text.bodyMedium, text, nullptr, true));
            } else if (key == QLatin1String("tags")) {
                auto* flow = new PillFlow(nullptr);
                for (const QString& tag : displayedSuggestedTags(ai.suggestedTags)) flow->add(pill(tag, AppGlyph::none, flow));
                block(key, s.aiSuggestedTagsLabel(), flow);
            } else if (key == QLatin1String("emotional")) {
                block(key, s.emotionalCompanionLabel(),
                      label(ai.emotionalSupportText->trimmed(), theme.text.bodyMedium, text, nullptr, true));
            } else {
                block(key, s.problemSuggestionSectionTitle(),
                      label(ai.questionSuggestionText->trimmed(), theme.text.bodyMedium, text, nullptr, true));
            }
        }
        layout->addWidget(card);
    }

    for (const DiaryMedia& m : audio) layout->addWidget(new AudioAttachmentTile(m, {}, this));
    // Takes up spare height, so the blocks stay together at the top.
    layout->addStretch(1);
}

void EntryReadonlyView::openMediaPreview(const DiaryMedia& media) {
    // Without a router a tap does nothing.
    if (!m_router || media.type == MediaType::audio) return;
    QPointer<AppRouter> router(m_router);
    std::any extra;
    QString location;
    if (media.type == MediaType::video) {
        location = QStringLiteral("/video-preview");
        // The payload type differs by route: a bare DiaryMedia for video, an ImagePreviewData for
        // images. std::any matches exact types only, so the receiving side must ask for the same
        // one.
        extra = media;
    } else {
        location = QStringLiteral("/image-preview");
        extra = ImagePreviewData{media, m_entry.createdAt, m_entry.location};
    }
    // The lambda captures nothing on purpose: a coroutine keeps copies of its parameters, but
    // captures would go with the temporary lambda while the task may still be suspended.
    launchGuarded(this, [](QPointer<AppRouter> router, QString location, std::any extra) -> QCoro::Task<void> {
        if (!router) co_return;
        auto push = router->push(location, std::move(extra));
        co_await std::move(push);
    }(router, location, std::move(extra)));
}

}  // namespace velmora
