/*
 * Shows a diary entry as a list card: DiaryCard paints the frame and takes taps, keys and hover,
 * while the EntryListPreview inside it arranges the contents. Title, date and excerpt are painted
 * by hand from lists of broken lines; thumbnails, pills and recordings are child widgets.
 * computeLayout works out the rectangles for one width and keeps them for heightForWidth, relayout
 * and painting, so a change of content has to drop them with invalidateLayout before laying out
 * again. Cards are recycled while a list scrolls, so recordings' tiles, broken lines and painted
 * text are reused where possible.
 */
#include "ui/widgets/entry_list_preview.h"

#include "kit/rounded_box_painter.h"

#include "core/localization/app_strings.h"
#include "core/search/search_document.h"
#include "kit/emoji_pictures.h"
#include "kit/focus_ring.h"
#include "kit/kept_picture.h"
#include "kit/pill.h"
#include "kit/theme_hub.h"
#include "ui/media/audio_attachment_tile.h"
#include "ui/media/visual_media_tile.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// A tint behind each occurrence of the words in a line drawn left-aligned in
// `line` with the painter's font. The text itself is drawn afterwards, as is.
void paintSearchHighlights(QPainter& p, const QRectF& line, const QString& text,
                           const QStringList& terms) {
    if (terms.isEmpty()) return;
    const QList<QPair<int, int>> ranges = searchMatchRanges(text, terms);
    if (ranges.isEmpty()) return;
    const DiaryTheme& theme = ThemeHub::current();
    // Measured with the painter's font, so the caller has to set that font first; with another one
    // the tints would slide off the words.
    const QFontMetricsF fm(p.font());
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(theme.isDark() ? 0.38 : 0.2);
    // Kept within the line's height, so that the tints of neighbouring lines do not run into each
    // other.
    const qreal h = std::min(line.height(), fm.height() + 2);
    const qreal top = line.center().y() - h / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    for (const auto& [start, length] : ranges) {
        // The width of the text before the match gives its left edge, and the tint reaches 2 px
        // past the match on both sides. With 30 px of text before a match 20 px wide, it runs from
        // 28 to 52.
        const qreal x = line.left() + fm.horizontalAdvance(text.left(start));
        const qreal w = fm.horizontalAdvance(text.mid(start, length));
        p.drawRoundedRect(QRectF(x - 2, top, w + 4, h), 4, 4);
    }
    // Gives the caller back its pen, which the text drawn next depends on.
    p.restore();
}

constexpr qreal kGap = 14;          // between the blocks of the preview
constexpr qreal kStripSpacing = 8;  // between thumbnails
constexpr qreal kFlowSpacing = 8;   // between pills
constexpr qreal kExcerptLineHeight = 1.58;

QFont titleFont() {
    // A copy, so the changes below do not reach the theme's own style.
    DiaryTextStyle style = ThemeHub::current().text.titleLarge;
    style.size = 22;
    style.weight = 700;
    return style.font();
}

QFont dateFont() {
    return ThemeHub::current().text.labelMedium.font();
}

DiaryTextStyle excerptStyle() {
    DiaryTextStyle style = ThemeHub::current().text.bodyMedium;
    style.lineHeight = kExcerptLineHeight;
    return style;
}

qreal excerptLineHeight() {
    const DiaryTextStyle style = excerptStyle();
    // A style without a size counts as 14, which gives 14 * 1.58 = 22.12 per line. computeLayout
    // and paintTexts both go by this value, so the painted lines fill exactly the height reserved
    // for them.
    return (style.size > 0 ? style.size : 14) * kExcerptLineHeight;
}

// Places items left to right, wrapping; gives their rectangles and the height.
qreal flow(const QList<QSize>& sizes, qreal width, qreal top, QList<QRect>* rects) {
    qreal x = 0, y = top, rowHeight = 0;
    for (const QSize& size : sizes) {
        const qreal w = std::min<qreal>(size.width(), width);
        // An item at the start of a row is not wrapped again, however wide it is; it was cut to
        // the width above. With a width of 200 and three items of 90 x 24, the second sits at x =
        // 98, while the third would reach 286 and so starts a new row 32 px lower.
        if (x > 0 && x + w > width) {
            x = 0;
            y += rowHeight + kFlowSpacing;
            rowHeight = 0;
        }
        if (rects) rects->append(QRect(int(x), int(y), int(w), size.height()));
        x += w + kFlowSpacing;
        rowHeight = std::max<qreal>(rowHeight, size.height());
    }
    // The height does not include top, so callers add it to their own position. The three items
    // above give 32 + 24 = 56.
    return sizes.isEmpty() ? 0 : (y - top) + rowHeight;
}

// Fixed-size widgets without a layout report no size hint: their size is the hint.
QSize hintOf(QWidget* child) {
    // EmojiLabel is such a widget: it has no hint of its own, and setFixedSize made its minimum
    // size 40 x 40, which is what this returns.
    const QSize hint = child->sizeHint();
    return hint.isValid() ? hint : child->minimumSize().expandedTo(QSize(1, 1));
}

int childHeight(QWidget* child, int width) {
    if (!child) return 0;
    // Widgets whose text wraps or that grow with the width are asked for the height at this width;
    // the others give a fixed one.
    return child->hasHeightForWidth() ? child->heightForWidth(width) : hintOf(child).height();
}

QString displayTitle(const DiaryEntry& entry) {
    const QString title = entry.title.trimmed();
    // Trimming serves the test for a blank title. A title with text in it is returned as written.
    return title.isEmpty() ? AppStrings::current().untitledEntry() : entry.title;
}

}  // namespace

// rebuildChildren uses this to decide whether an audio tile may stay with its recording. A
// difference in one of these fields makes the recording count as another one, and its tile is then
// refilled or replaced.
bool sameAttachment(const DiaryMedia& a, const DiaryMedia& b) {
    return a.id == b.id && a.type == b.type && a.path == b.path &&
           a.durationLabel == b.durationLabel && a.capturedAt == b.capturedAt &&
           a.addedAt == b.addedAt && a.location == b.location && a.origin == b.origin;
}

bool sameSummary(const DiaryEntry& a, const DiaryEntry& b) {
    // The number of attachments has to be compared before the loop below, which reads b at a's
    // positions. The same attachments in another order count as a difference.
    if (a.id != b.id || a.title != b.title || a.content != b.content || a.mood.id != b.mood.id ||
        a.mood.emoji != b.mood.emoji || a.createdAt != b.createdAt || a.location != b.location ||
        a.trashedAt != b.trashedAt || a.tags != b.tags || a.media.size() != b.media.size()) {
        return false;
    }
    for (int i = 0; i < a.media.size(); ++i) {
        if (!sameAttachment(a.media.at(i), b.media.at(i))) return false;
    }
    return true;
}

MediaStripMetrics resolveMediaStripMetrics(bool stacked, int count,
                                           std::optional<qreal> availableWidth) {
    if (count < 1) return {0, 128, kStripSpacing};
    // Spacing lies between tiles, not at the ends. Two tiles side by side with the text take 2 *
    // 128 + 8 = 264.
    const qreal gaps = (count - 1) * kStripSpacing;
    qreal tile = 128;
    qreal width = count * tile + gaps;
    if (stacked) {
        const qreal start =
            availableWidth && std::isfinite(*availableWidth) ? *availableWidth : width;
        // Stacked tiles shrink to fit, but not below 96. For two tiles, a width of 300 gives 146,
        // cut to 128; 200 gives exactly 96; 180 would give 86 and is raised to 96, so the strip is
        // then 200 wide and reaches past the space available. Without a usable width the tiles
        // keep 128.
        tile = std::clamp((start - gaps) / count, 96.0, 128.0);
        width = count * tile + gaps;
    }
    return {width, tile, kStripSpacing};
}

int resolveContentMaxLines(qreal fontSize, qreal lineHeightFactor, qreal tileSize) {
    const qreal lineHeight =
        (fontSize > 0 ? fontSize : 14) * (lineHeightFactor > 0 ? lineHeightFactor : 1.4);
    if (lineHeight <= 0) return 4;
    // As many whole lines as fit beside a tile, within 3 to 10. A tile of 128 and lines of 22.12
    // give 5.79, so 5 lines.
    return std::clamp(int(std::floor(tileSize / lineHeight)), 3, 10);
}

namespace {

// A card shows a few lines of an entry that may run to pages, and Qt shapes
// all the text it is given: a paragraph is laid out only as far as the lines
// asked for reach. Its first characters are laid out, twice as many again
// until the last line ends well before they do; only then can the text after
// them not change where that line breaks.
struct ParagraphLines {
    // Trimmed, so their lengths need not add up to consumed.
    QStringList lines;
    qsizetype consumed = 0;  // where the text of the last line ends
};

ParagraphLines breakParagraph(const QString& paragraph, const QFont& font, qreal width, int room) {
    constexpr qsizetype kLookAhead = 64;
    // room must be at least 1, since a span of 0 would not grow by doubling. With room for 2 lines
    // the first try takes 512 characters: a second line ending at 90 is accepted, while one ending
    // at 460 is too near the end of the part, as 460 + 64 is over 512, and 1024 characters are
    // tried.
    for (qsizetype span = 256 * qsizetype(room);; span *= 2) {
        const bool whole = span >= paragraph.size();
        const QString part = whole ? paragraph : paragraph.left(span);
        ParagraphLines result;
        QTextLayout layout(part, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            if (result.lines.size() == room) break;
            result.lines << part.mid(line.textStart(), line.textLength()).trimmed();
            // Counted with the spaces that trimming removed, so that it is a true offset into the
            // paragraph.
            result.consumed = line.textStart() + line.textLength();
        }
        layout.endLayout();
        if (whole || (result.lines.size() == room && result.consumed + kLookAhead < part.size()))
            return result;
    }
}

// The end of a line with the rest of its paragraph cut to "…" at width. Only
// as much of the rest is elided as reaches past the width: eliding keeps what
// fits, so once some of the rest is cut off, what lies beyond cannot change it.
QString elidedWithRest(const QString& line, const QString& paragraph, qsizetype from,
                       const QString& ellipsis, const QFontMetricsF& metrics, qreal width) {
    for (qsizetype take = 64;; take *= 2) {
        const QString text = line + paragraph.mid(from, take) + ellipsis;
        const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
        // A result equal to its input means that all of it fitted, so a piece twice as long is
        // tried. Once the paragraph has no more to give, the text is returned whole with its
        // ellipsis.
        if (elided != text || from + take >= paragraph.size()) return elided;
    }
}

}  // namespace

QStringList layoutLines(const QString& text, const QFont& font, qreal width, int maxLines) {
    QStringList lines;
    // Besides giving an early answer, this upholds what breakParagraph needs: with maxLines above
    // 0 and the loop's own condition, the room passed on is at least 1.
    if (text.isEmpty() || width <= 0 || maxLines <= 0) return lines;
    QString flat = text;
    flat.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Paragraph breaks stay line breaks, as in the editor.
    const QStringList paragraphs = flat.split(QLatin1Char('\n'));
    const QFontMetricsF metrics(font);
    for (int p = 0; p < paragraphs.size() && lines.size() < maxLines; ++p) {
        const QString& paragraph = paragraphs[p];
        // A paragraph gets the lines its predecessors left over. With 4 lines allowed and 3 taken
        // by the first paragraph, the second is broken for a single line.
        const ParagraphLines broken =
            breakParagraph(paragraph, font, width, maxLines - int(lines.size()));
        lines << broken.lines;
        const bool moreInParagraph = broken.consumed < paragraph.size();
        const bool moreParagraphs = p + 1 < paragraphs.size();
        // An ellipsis is due when the lines are used up and text remains, be it in this paragraph
        // or in a later one. Text that ends exactly on the last line stays as it is.
        if (lines.size() == maxLines && (moreInParagraph || moreParagraphs)) {
            // Kept uncut, because the second attempt below has to start from the same line as the
            // first.
            const QString last = lines.last();
            // When this paragraph is finished and just later ones remain, there is no rest to add,
            // and the ellipsis follows the complete line.
            const qsizetype from = moreInParagraph ? broken.consumed : paragraph.size();
            lines.last() =
                elidedWithRest(last, paragraph, from, QStringLiteral("…"), metrics, width);
            if (!lines.last().endsWith(QStringLiteral("…"))) {
                lines.last() =
                    elidedWithRest(last, paragraph, from, QStringLiteral(" …………"), metrics, width);
            }
            break;
        }
    }
    return lines;
}

// The mood emoji at size 28.
class EmojiLabel : public QWidget {
public:
    EmojiLabel() {
        setFixedSize(40, 40);
        // Clicks on the emoji pass through to the card beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setEmoji(const QString& emoji) {
        m_emoji = emoji;
        update();
    }

    // Shared by paintEvent and prepareMoodEmojis, so that a picture prepared ahead is described in
    // the same way as the one a label asks for later. The size must match the label's fixed 40 x
    // 40.
    static EmojiPictures::Look look(const QFont& font, const QColor& pen, qreal pixelRatio) {
        QFont f = font;
        f.setPixelSize(28);
        return {f, pen, QSize(40, 40), pixelRatio};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_emoji.isEmpty()) return;
        // A colour emoji is costly to draw: one picture serves every card of
        // that mood. A scrolling list paints its cards on every step, so the
        // picture is asked for again only when what the label shows changes.
        const EmojiPictures::Look wanted =
            look(font(), palette().color(foregroundRole()), devicePixelRatioF());
        if (m_picture.isNull() || m_pictureEmoji != m_emoji || !(m_pictureLook == wanted)) {
            m_picture = EmojiPictures::picture(m_emoji, wanted);
            m_pictureEmoji = m_emoji;
            m_pictureLook = wanted;
        }
        QPainter p(this);
        p.drawImage(QPoint(0, 0), m_picture);
    }

private:
    QString m_emoji;
    QImage m_picture;
    QString m_pictureEmoji;
    EmojiPictures::Look m_pictureLook;
};

void prepareMoodEmojis(const QStringList& emojis) {
    // No label need exist yet, so the application's font, text colour and pixel ratio stand in for
    // a label's. A label that differs in one of them asks for its own picture when it paints.
    EmojiPictures::prepare(
        emojis,
        EmojiLabel::look(QApplication::font(), QApplication::palette().color(QPalette::WindowText),
                         qApp ? qApp->devicePixelRatio() : 1.0));
}

// The result of computeLayout for one width. The rectangles are relative to the preview, except
// those in tiles, which are relative to the strip. Entries of tiles, tags, footer and audio match
// the child lists by index.
struct EntryListPreview::Layout {
    int height = 0;
    QRect leading, trailing;
    QRectF title;
    QStringList titleLines;
    qreal titleLineHeight = 0;
    QRectF date;
    QRect strip;
    QList<QRect> tiles;
    QRectF excerpt;
    QStringList excerptLines;
    QList<QRect> tags;
    QList<QRect> footer;
    QList<QRect> audio;
};

// Everything the painted texts depend on besides the area they cover.
struct EntryListPreview::TextLook {
    // The theme, which changes only with its preset.
    quint64 theme = 0;
    QRectF title;
    qreal titleLineHeight = 0;
    QStringList titleLines;
    QRectF date;
    QString dateText;
    QRectF excerpt;
    QStringList excerptLines;
    QStringList highlightTerms;
    // Every field: a field left out would leave a stale picture on screen.
    bool operator==(const TextLook&) const = default;
};

struct EntryListPreview::TextPicture : KeptPicture<TextLook> {};

// Defined here, where Layout and TextPicture are complete types, as the smart pointers to them
// need for deletion.
EntryListPreview::~EntryListPreview() = default;

EntryListPreview::EntryListPreview(QWidget* parent)
    : QWidget(parent), m_strip(new QWidget(this)), m_stripRow(new QWidget(m_strip)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Parents then ask heightForWidth: wrapped text, flowing pills and the choice between stacked
    // and side by side make the height depend on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_textPicture = std::make_unique<TextPicture>();
    // Stays hidden until rebuildChildren has a thumbnail to put in it.
    m_strip->hide();
    m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnThemeChange(this);
}

void EntryListPreview::setEntry(const DiaryEntry& entry) {
    // Recycled for another entry: its recordings are not this one's (the
    // idle tiles are refilled below).
    if (entry.id != m_entry.id) releaseAudio();
    // Stored after the comparison above, which needs the former id. A newer state of the same
    // entry skips releaseAudio, so a recording that is playing can go on.
    m_entry = entry;
    setObjectName(QStringLiteral("entry-preview-") + entry.id);
    rebuildChildren();
}

void EntryListPreview::setShowVisualMedia(bool show) {
    if (m_showVisualMedia == show) return;
    m_showVisualMedia = show;
    rebuildChildren();
}

void EntryListPreview::setLeading(QWidget* leading) {
    // Done even for the widget already in place, because the caller may have refilled it and
    // changed its size. DiaryCard does so each time it gets an entry.
    invalidateLayout();
    if (m_leading == leading) {
        relayout();
        return;
    }
    // The preview owns what it is given, so the widget replaced here is destroyed.
    if (m_leading) m_leading->deleteLater();
    m_leading = leading;
    if (leading) {
        leading->setParent(this);
        leading->show();
    }
    relayout();
}

void EntryListPreview::setTrailing(QWidget* trailing) {
    invalidateLayout();
    if (m_trailing == trailing) {
        relayout();
        return;
    }
    if (m_trailing) m_trailing->deleteLater();
    m_trailing = trailing;
    if (trailing) {
        // setParent hides the widget, so show has to follow.
        trailing->setParent(this);
        trailing->show();
    }
    relayout();
}

void EntryListPreview::setFooter(const QList<QWidget*>& footer) {
    invalidateLayout();
    // Items given again stay: a recycled card refills the same ones.
    for (auto& w : m_footer) {
        if (w && !footer.contains(w.data())) w->deleteLater();
    }
    m_footer.clear();
    for (QWidget* w : footer) {
        // The preview becomes the owner. The list must hold no null pointers, as the items are
        // used untested.
        w->setParent(this);
        w->show();
        m_footer.append(w);
    }
    relayout();
}

QList<EntryListPreview::PlannedThumbnail> EntryListPreview::planThumbnails(const DiaryEntry& entry,
                                                                           bool showVisualMedia) {
    // At most one image and one video, the first of each, with the image in front whatever their
    // order in the entry. A video A followed by images B and C gives B, then A.
    QList<PlannedThumbnail> plan;
    if (!showVisualMedia) return plan;
    for (const DiaryMedia& media : entry.media) {
        if (media.type == MediaType::image) {
            plan.append({QStringLiteral("entry-compact-image-") + media.id, media, false});
            break;
        }
    }
    for (const DiaryMedia& media : entry.media) {
        if (media.type == MediaType::video) {
            plan.append({QStringLiteral("entry-compact-video-") + media.id, media, true});
            break;
        }
    }
    return plan;
}

void EntryListPreview::rebuildChildren() {
    invalidateLayout();
    // Thumbnails are recycled where the count stays the same.
    const auto plan = planThumbnails(m_entry, m_showVisualMedia);
    while (m_tiles.size() > plan.size()) delete m_tiles.takeLast();
    // A slot keeps its tile where the media type is the same. When an entry with image and video
    // gives way to one with just a video, the video tile at the end is dropped first; slot 0 then
    // still holds an image tile, which is replaced by a new one.
    for (int i = 0; i < plan.size(); ++i) {
        const auto style =
            plan[i].dayTimestamp ? VideoTimestampStyle::day : VideoTimestampStyle::dateTime;
        if (i < m_tiles.size() &&
            m_tiles[i]->property("mediaType").toInt() == int(plan[i].media.type)) {
            m_tiles[i]->setMedia(plan[i].media);
        } else {
            // The timestamp style follows the media type, so another type needs another tile.
            if (i < m_tiles.size()) delete m_tiles[i];
            auto* tile = new VisualMediaTile(plan[i].media, style, MediaTileDensity::compact, false,
                                             m_stripRow);
            // Read back on the next rebuild to tell whether this tile may be refilled.
            tile->setProperty("mediaType", int(plan[i].media.type));
            tile->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (i < m_tiles.size()) {
                m_tiles[i] = tile;
            } else {
                m_tiles.append(tile);
            }
        }
        m_tiles[i]->setObjectName(plan[i].key);
        m_tiles[i]->show();
    }
    m_strip->setObjectName(QStringLiteral("entry-media-strip-") + m_entry.id);
    m_stripRow->setObjectName(QStringLiteral("entry-media-row-") + m_entry.id);
    m_strip->setVisible(!plan.isEmpty());

    qDeleteAll(m_tagPills);
    m_tagPills.clear();
    // Pills are made in the order of the tags, the order in which flow lists their rectangles.
    for (const QString& tag : m_entry.tags) {
        auto* pill = new Pill(tag, this);
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        pill->show();
        m_tagPills.append(pill);
    }

    // A tile whose recording is still attached stays, so what it plays goes on
    // through a save, a theme or a language change.
    QList<AudioAttachmentTile*> previous = m_audio;
    // Runs parallel to m_audio: slot i of both stands for the same recording. A null tile marks a
    // slot that the second pass has to fill.
    QList<DiaryMedia> recordings;
    m_audio.clear();
    for (const DiaryMedia& media : m_entry.media) {
        if (media.type != MediaType::audio) continue;
        auto kept = std::find_if(previous.begin(), previous.end(), [&](AudioAttachmentTile* tile) {
            return sameAttachment(tile->media(), media);
        });
        AudioAttachmentTile* tile = nullptr;
        if (kept != previous.end()) {
            tile = *kept;
            // Taken out so that a second recording cannot claim the same tile, and so that the
            // deletion at the end spares it.
            previous.erase(kept);
        }
        m_audio.append(tile);
        recordings.append(media);
    }
    // The rest are refilled where idle: a recycled card shows another entry's
    // recordings in the tiles it has, as building a tile costs a scrolling
    // frame far more than refilling one.
    for (int i = 0; i < m_audio.size(); ++i) {
        if (m_audio[i]) continue;
        auto idle = std::find_if(previous.begin(), previous.end(),
                                 [](AudioAttachmentTile* tile) { return tile->isReusable(); });
        if (idle != previous.end()) {
            m_audio[i] = *idle;
            previous.erase(idle);
            m_audio[i]->setMedia(recordings[i]);
        } else {
            m_audio[i] = new AudioAttachmentTile(recordings[i], {}, this);
            m_audio[i]->show();
        }
    }
    // What is left matches no recording here, or there were more tiles than slots to fill.
    qDeleteAll(previous);
    // Tells the parent that the height may have changed. relayout then places the children at the
    // present size, without waiting for a resize that may not come.
    updateGeometry();
    relayout();
    update();
}

void EntryListPreview::releaseAudio() {
    if (m_audio.isEmpty()) return;
    // Players go, and what still plays goes with its tile; the idle tiles stay
    // for the next entry's recordings.
    QList<AudioAttachmentTile*> idle;
    for (AudioAttachmentTile* tile : std::as_const(m_audio)) {
        if (tile->isReusable()) {
            tile->releasePlayer();
            idle.append(tile);
        } else {
            delete tile;
        }
    }
    // The idle tiles still hold the former entry's recordings. In setEntry the rebuildChildren
    // call that follows refills or deletes them.
    m_audio = idle;
    invalidateLayout();
    updateGeometry();
}

bool EntryListPreview::event(QEvent* event) {
    // A recording tile that shows or drops its progress bar asks for another
    // height: lay out again and tell the card.
    if (event->type() == QEvent::LayoutRequest) {
        // The width has not changed, so computeLayout would hand back the old rectangles if they
        // were not dropped first.
        invalidateLayout();
        relayout();
        updateGeometry();
    }
    return QWidget::event(event);
}

bool EntryListPreview::isPlaying() const {
    // Paused recordings and busy tiles count as well. Without recordings the answer is false.
    return std::any_of(m_audio.begin(), m_audio.end(), [](AudioAttachmentTile* tile) {
        return tile->playerState() == AudioPlayerState::playing ||
               tile->playerState() == AudioPlayerState::paused || tile->isBusy();
    });
}

void EntryListPreview::invalidateLayout() {
    // The broken lines in m_titleLines and m_excerptLines are left alone: brokenLines checks their
    // inputs itself, so a new layout need not shape the same text again.
    m_layout.reset();
    m_layoutWidth = -1;
}

const EntryListPreview::Layout& EntryListPreview::computeLayout(int width) const {
    // One result is kept, for the width asked last. References to it hold until the next
    // invalidateLayout or a call with another width.
    if (m_layout && m_layoutWidth == width) return *m_layout;
    m_layout = std::make_unique<Layout>();
    m_layoutWidth = width;
    Layout& l = *m_layout;
    const qreal w = std::max(1, width);
    // Header: leading, title with date, trailing.
    qreal x = 0;
    qreal headerHeight = 0;
    if (m_leading) {
        const QSize s = hintOf(m_leading);
        l.leading = QRect(0, 0, s.width(), s.height());
        x = s.width() + 12;
        headerHeight = s.height();
    }
    qreal right = w;
    if (m_trailing) {
        // At most 45 % of the width, so that a long place name cannot push the title out.
        const int tw = std::min<int>(hintOf(m_trailing).width(), int(w * 0.45));
        const int th = childHeight(m_trailing, tw);
        l.trailing = QRect(int(w - tw), 0, tw, th);
        right = w - tw - 10;
        headerHeight = std::max<qreal>(headerHeight, th);
    }
    const QFont tf = titleFont();
    const QFontMetricsF tm(tf);
    l.titleLineHeight = tm.lineSpacing();
    // The title gets what lies between the two side parts. At a width of 300, a leading part of 40
    // and a trailing one of 100, it runs from 52 to 190, so its lines are broken at 138.
    l.titleLines = brokenLines(m_titleLines, displayTitle(m_entry), tf, right - x, 2);
    l.title = QRectF(x, 0, right - x, l.titleLines.size() * l.titleLineHeight);
    const QFontMetricsF dm(dateFont());
    l.date = QRectF(x, l.title.bottom() + 4, right - x, dm.height());
    // The blocks below start under whichever reaches lowest: leading part, trailing part or date.
    headerHeight = std::max(headerHeight, l.date.bottom());
    qreal y = headerHeight;

    // Thumbnails and excerpt.
    const QString content = searchExcerpt(m_entry.content.trimmed(), m_highlightTerms);
    const DiaryTextStyle exStyle = excerptStyle();
    QFont exFont = exStyle.font();
    const qreal exLine = excerptLineHeight();
    const int count = int(m_tiles.size());
    if (count > 0) {
        const bool stacked = w < stackedBelow;
        const MediaStripMetrics m = resolveMediaStripMetrics(stacked, count, w);
        y += kGap;
        l.strip = QRect(0, int(y), int(std::ceil(m.width)), int(m.tile));
        for (int i = 0; i < count; ++i) {
            // Measured from the strip's left edge, since the tiles are children of the row inside
            // it.
            l.tiles.append(QRect(int(i * (m.tile + m.spacing)), 0, int(m.tile), int(m.tile)));
        }
        if (!content.isEmpty()) {
            if (stacked) {
                l.excerptLines = brokenLines(m_excerptLines, content, exFont, w, 4);
                // QRect::bottom() is the last pixel inside, hence the + 1. A strip at y = 80 with
                // a height of 128 reports 207, ends at 208 and has its excerpt at 220.
                l.excerpt = QRectF(0, l.strip.bottom() + 1 + 12, w, l.excerptLines.size() * exLine);
                y = l.excerpt.bottom();
            } else {
                const int lines = resolveContentMaxLines(exStyle.size, kExcerptLineHeight, m.tile);
                // Beside a single tile of 128 the excerpt starts at x = 144 and wraps in what
                // remains of the width.
                const qreal ex = m.width + 16;
                l.excerptLines = brokenLines(m_excerptLines, content, exFont, w - ex, lines);
                l.excerpt = QRectF(ex, y, w - ex, l.excerptLines.size() * exLine);
                // The next block clears the taller of the two, as the minimum of 3 lines can reach
                // below the tile with a large font.
                y = std::max<qreal>(l.strip.bottom() + 1, l.excerpt.bottom());
            }
        } else {
            y = l.strip.bottom() + 1;
        }
    } else if (!content.isEmpty()) {
        y += kGap;
        l.excerptLines = brokenLines(m_excerptLines, content, exFont, w, 4);
        l.excerpt = QRectF(0, y, w, l.excerptLines.size() * exLine);
        y = l.excerpt.bottom();
    }

    // Tags, footer, audio.
    if (!m_tagPills.isEmpty()) {
        y += kGap;
        QList<QSize> sizes;
        for (auto* pill : m_tagPills) sizes << pill->sizeHint();
        // flow gives rectangles that already include y, and returns the height by which y has to
        // move on.
        y += flow(sizes, w, y, &l.tags);
    }
    if (!m_footer.isEmpty()) {
        y += kGap;
        QList<QSize> sizes;
        // An item destroyed elsewhere still gets a size, so that the rectangles keep matching
        // m_footer by index.
        for (auto& item : m_footer) sizes << (item ? item->sizeHint() : QSize());
        y += flow(sizes, w, y, &l.footer);
    }
    for (auto* tile : m_audio) {
        y += 10;
        const int h = childHeight(tile, int(w));
        l.audio.append(QRect(0, int(y), int(w), h));
        y += h;
    }
    // Rounded up, so that a fraction of a pixel at the bottom is not cut off.
    l.height = int(std::ceil(y));
    return l;
}

const QStringList& EntryListPreview::brokenLines(BrokenLines& memo, const QString& text,
                                                 const QFont& font, qreal width,
                                                 int maxLines) const {
    // Each input of layoutLines is compared, since one left out would bring back lines broken for
    // something else. Title and excerpt have a memo each, so neither displaces the other.
    if (memo.width != width || memo.maxLines != maxLines || memo.text != text ||
        memo.font != font) {
        memo = {text, font, width, maxLines, layoutLines(text, font, width, maxLines)};
    }
    return memo.lines;
}

int EntryListPreview::heightForWidth(int width) const {
    // A parent may ask for a width other than the present one, which then replaces the kept
    // layout. relayout and paintEvent ask for width() themselves and so get the right one again,
    // at the cost of a new computation.
    return computeLayout(width).height;
}

QStringList EntryListPreview::excerptLines() const {
    return computeLayout(width()).excerptLines;
}

QStringList EntryListPreview::titleLines() const {
    return computeLayout(width()).titleLines;
}

void EntryListPreview::setHighlightTerms(const QStringList& terms) {
    if (terms == m_highlightTerms) return;
    m_highlightTerms = terms;
    invalidateLayout();
    // A card waiting in the pool is laid out when it gets its next entry.
    if (isVisible()) relayout();
}

void EntryListPreview::relayout() {
    const Layout& l = computeLayout(width());
    if (m_leading) m_leading->setGeometry(l.leading);
    if (m_trailing) m_trailing->setGeometry(l.trailing);
    m_strip->setGeometry(l.strip);
    // The row fills the strip, so the tiles' rectangles hold for both.
    m_stripRow->setGeometry(QRect(QPoint(0, 0), l.strip.size()));
    // Bounded by both lists, so that a difference in length leaves a child where it is instead of
    // reading past the end.
    for (int i = 0; i < m_tiles.size() && i < l.tiles.size(); ++i)
        m_tiles[i]->setGeometry(l.tiles[i]);
    for (int i = 0; i < m_tagPills.size() && i < l.tags.size(); ++i)
        m_tagPills[i]->setGeometry(l.tags[i]);
    for (int i = 0; i < m_footer.size() && i < l.footer.size(); ++i) {
        if (m_footer[i]) m_footer[i]->setGeometry(l.footer[i]);
    }
    for (int i = 0; i < m_audio.size() && i < l.audio.size(); ++i)
        m_audio[i]->setGeometry(l.audio[i]);
    update();
}

void EntryListPreview::resizeEvent(QResizeEvent*) {
    relayout();
}

void EntryListPreview::showEvent(QShowEvent*) {
    // New search words reached it while it waited hidden.
    if (!m_layout) relayout();
}

void EntryListPreview::changeEvent(QEvent* event) {
    // Pills and new tiles are made afresh, while a tile whose recording is unchanged stays. The
    // rebuild also drops the layout, whose texts and measures depend on language and font.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        rebuildChildren();
    QWidget::changeEvent(event);
}

void EntryListPreview::paintEvent(QPaintEvent*) {
    const Layout& l = computeLayout(width());
    // Formatted here and made part of the look, so that a new language gives a new picture even
    // when no rectangle moves.
    const QString date = AppStrings::current().formatDateTime(m_entry.createdAt);
    // Glyphs may reach a little past their line boxes.
    constexpr int kOverhang = 6;
    QRectF texts = l.title | l.date;
    if (!l.excerptLines.isEmpty()) texts |= l.excerpt;
    const QRect area =
        texts.toAlignedRect().adjusted(-kOverhang, -kOverhang, kOverhang, kOverhang) & rect();
    // The values are matched to TextLook's fields by position, so a field added there has to be
    // added at the same place here.
    TextLook look{quint64(ThemeHub::current().preset),
                  l.title,
                  l.titleLineHeight,
                  l.titleLines,
                  l.date,
                  date,
                  l.excerpt,
                  l.excerptLines,
                  m_highlightTerms};
    QPainter p(this);
    // Shaping the texts is the costly part of painting a card, and a scrolling
    // list paints its cards on every step: from the picture of the last paint.
    m_textPicture->paint(p, this, area, look,
                         [&](QPainter& picture) { paintTexts(picture, l, date); });
}

void EntryListPreview::paintTexts(QPainter& p, const Layout& l, const QString& date) const {
    const DiaryTheme& theme = ThemeHub::current();
    p.setRenderHint(QPainter::TextAntialiasing);
    // The fonts and line heights must be those computeLayout measured with, or the text would not
    // fit the lines it was broken into. The font is also what the highlights are measured with, so
    // it is set before the loop.
    p.setFont(titleFont());
    p.setPen(theme.scheme.onSurface);
    for (int i = 0; i < l.titleLines.size(); ++i) {
        const QRectF line(l.title.left(), l.title.top() + i * l.titleLineHeight, l.title.width(),
                          l.titleLineHeight);
        // Comes before drawText, so the tint lies behind the letters.
        paintSearchHighlights(p, line, l.titleLines[i], m_highlightTerms);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, l.titleLines[i]);
    }
    p.setFont(dateFont());
    p.setPen(theme.mutedText());
    p.drawText(l.date, Qt::AlignLeft | Qt::AlignVCenter, date);

    if (!l.excerptLines.isEmpty()) {
        const DiaryTextStyle style = excerptStyle();
        p.setFont(style.font());
        QColor color = style.color.isValid() ? style.color : theme.scheme.onSurface;
        color.setAlphaF(0.86);
        p.setPen(color);
        const qreal lh = excerptLineHeight();
        for (int i = 0; i < l.excerptLines.size(); ++i) {
            // Lines are placed by multiplying, so rounding does not add up. With a line height of
            // 22.12 the third one starts 44.24 below the top.
            const QRectF line(l.excerpt.left(), l.excerpt.top() + i * lh, l.excerpt.width(), lh);
            paintSearchHighlights(p, line, l.excerptLines[i], m_highlightTerms);
            p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, l.excerptLines[i]);
        }
    }
}

DiaryCard::DiaryCard(QWidget* parent) : QWidget(parent), m_preview(new EntryListPreview(this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    repaintOnThemeChange(this);
}

void DiaryCard::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // Without a handler the key still counts as used and does not travel on to the parent.
        if (m_tap) m_tap();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DiaryCard::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // paintEvent draws the ring from hasFocus, so gaining and losing the focus both need a
    // repaint.
    update();
}

void DiaryCard::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void DiaryCard::setEntry(const DiaryEntry& entry) {
    setObjectName(QStringLiteral("home-entry-card-") + entry.id);
    // The leading and trailing parts are made once and refilled: cards are
    // recycled as the list scrolls.
    if (!m_emoji) {
        // The emoji and the trailing part have no parent yet; setLeading and setTrailing take them
        // over further down in this same call.
        m_emoji = new EmojiLabel;
        m_emoji->setObjectName(QStringLiteral("entry-mood-emoji"));
        m_trailing = new QWidget;
        auto* row = new QHBoxLayout(m_trailing);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        m_place = new Pill(QString(), m_trailing);
        m_place->setObjectName(QStringLiteral("entry-location-pill"));
        m_place->setGlyph(AppGlyph::place);
        m_place->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_place);
        m_editButton = new Pill(QString(), m_trailing);
        m_editButton->setGlyph(AppGlyph::pen);
        m_editButton->setBorderless(true);
        m_editButton->setCursor(Qt::PointingHandCursor);
        // Looks at m_edit when the pill is pressed, so the handler may be set or changed after the
        // pill was made.
        m_editButton->setOnPressed([this] {
            if (m_edit) m_edit();
        });
        row->addWidget(m_editButton);
    }
    m_emoji->setEmoji(entry.mood.emoji);
    // A missing place and a blank one are treated alike: the pill is hidden and the row closes up,
    // while its old label stays unseen.
    const bool hasPlace = entry.location && !entry.location->trimmed().isEmpty();
    m_place->setVisible(hasPlace);
    if (hasPlace) m_place->setLabel(*entry.location);
    m_editButton->setObjectName(QStringLiteral("home-entry-edit-") + entry.id);
    m_trailing->adjustSize();

    m_preview->setEntry(entry);
    // The same two widgets on a recycled card. Giving them again makes the preview measure them
    // anew, now that their contents have changed.
    m_preview->setLeading(m_emoji);
    m_preview->setTrailing(m_trailing);
    updateGeometry();
    // The card may keep its size, in which case no resize event comes to place the preview. The
    // handler does not read its argument, so null will do.
    resizeEvent(nullptr);
    update();
}

int DiaryCard::heightForWidth(int width) const {
    // The preview gets the width without the padding at both sides, and its height gets the
    // padding added above and below. resizeEvent has to use the same inset.
    return m_preview->heightForWidth(width - 2 * padding) + 2 * padding;
}

void DiaryCard::resizeEvent(QResizeEvent*) {
    // A card smaller than its padding gives the preview a size of 0 instead of a negative one.
    m_preview->setGeometry(padding, padding, std::max(0, width() - 2 * padding),
                           std::max(0, height() - 2 * padding));
}

void DiaryCard::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    QPainter p(this);
    // A theme without a radius gets 24, and larger ones stop at 26: 16 stays 16 and 40 becomes 26.
    // The focus ring follows the same radius.
    const qreal radius = theme.card.radius > 0 ? std::min<qreal>(theme.card.radius, 26) : 24;
    QColor fill = theme.card.color.isValid() ? theme.card.color : theme.scheme.surface;
    if (m_hovered) fill = fill.lighter(theme.isDark() ? 112 : 102);
    QColor border = theme.card.border.isValid() ? theme.card.border : theme.divider;
    if (m_hovered) border = theme.scheme.primary;
    // Painted on every scroll step: from a cut picture rather than a stroked path.
    paintRoundedBox(p, rect(), 1, radius, fill, border,
                    std::max<qreal>(theme.card.borderWidth, 1.0));
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing);
        paintFocusRing(p, QRectF(rect()), radius);
    }
}

bool DiaryCard::event(QEvent* event) {
    // Passes a change of height up the chain. The card has no layout, so the preview's
    // updateGeometry reaches it as this event, and its own call then informs the list around it.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
}

void DiaryCard::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the card does nothing, so a press can be taken back by moving away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_tap) {
        m_tap();
    }
}

void DiaryCard::setHovered(bool hovered) {
    // An unchanged state causes no repaint.
    if (m_hovered == hovered) return;
    m_hovered = hovered;
    update();
}

void DiaryCard::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void DiaryCard::leaveEvent(QEvent*) {
    setHovered(false);
}

}  // namespace velmora
