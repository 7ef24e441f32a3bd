#include "ui/pages/placeholder_page.h"

#include "core/localization/app_strings.h"
#include "kit/theme_hub.h"
#include "kit/themed_shell_background.h"
#include "ui/pages/media_preview_parts.h"
#include "ui/pages/route_pages.h"
#include "ui/widgets/diary_shell.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

PlaceholderCard::PlaceholderCard(TitleSource title, const QString& detail, QWidget* parent)
    : QWidget(parent), m_source(std::move(title)), m_detail(detail) {
    setObjectName(QStringLiteral("placeholder-page"));
    setMinimumHeight(140);
    // A repaint is enough for a new theme, because paintEvent() reads the theme each time and
    // stores nothing from it.
    repaintOnThemeChange(this);
    retitle();
}

void PlaceholderCard::retitle() {
    m_title = m_source ? m_source() : QString();
    setProperty("title", m_title);
    // Stops at the nearest enclosing shell. During construction the chain may not reach one yet,
    // in which case only the card's own title is set.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* shell = qobject_cast<DiaryShell*>(w)) {
            shell->setTitle(m_title);
            break;
        }
    }
    update();
}

void PlaceholderCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retitle();
    QWidget::changeEvent(event);
}

void PlaceholderCard::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(t.card.border, t.card.borderWidth));
    p.setBrush(t.card.color);
    p.drawRoundedRect(box, t.card.radius, t.card.radius);
    // With a title font 36 px high, the detail text starts at 24 + 36 + 10 = 70, which leaves 46
    // px for it at the minimum height of 140. The title is cut to one line; the detail wraps.
    const QRect inner = rect().adjusted(28, 24, -28, -24);
    p.setFont(t.text.headlineMedium.font());
    p.setPen(t.text.headlineMedium.color);
    const QFontMetrics fm(t.text.headlineMedium.font());
    p.drawText(QRect(inner.left(), inner.top(), inner.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(m_title, Qt::ElideRight, inner.width()));
    p.setFont(t.text.bodyMedium.font());
    p.setPen(t.mutedText());
    p.drawText(inner.adjusted(0, fm.height() + 10, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               m_detail);
}

DiaryShell* buildPlaceholderShellPage(const PageContext& context, PlaceholderCard::TitleSource title) {
    auto* shell = new DiaryShell(context);
    // Set directly because the card is built before its body joins the shell, so its first
    // retitle() finds no shell to update. Here title must hold a callable function.
    shell->setTitle(title());
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PlaceholderCard(title, context.match.location, body));
    layout->addStretch(1);
    shell->setBody(body);
    return shell;
}

QWidget* buildPlaceholderDetailPage(const PageContext& context, PlaceholderCard::TitleSource title) {
    auto* page = new ThemedShellBackground;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 18, 24, 24);
    layout->setSpacing(18);
    auto* header = new DetailPageHeader(page);
    header->setBackPops(context.router);
    layout->addWidget(header);
    layout->addWidget(new PlaceholderCard(title, context.match.location, page));
    layout->addStretch(1);
    return page;
}

// Returns what createHomePage() builds, so a change to the home page shows up on the timeline
// route too.
QWidget* createTimelinePage(const PageContext& context) { return createHomePage(context); }

}  // namespace velmora
