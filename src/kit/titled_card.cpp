/*
 * Lays two wrapped labels in a column and paints a rounded rectangle from the theme behind them.
 * The constructor settles margins, spacing and alignment once; restyle() sets fonts and text
 * colours, first at construction and again on each theme change. paintEvent() reads the theme
 * afresh, so no colour is stored here, and the surface given at construction decides between the
 * two looks in all three.
 */
#include "kit/titled_card.h"

#include "kit/theme_hub.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

TitledCard::TitledCard(CardSurface surface, QWidget* parent) : QWidget(parent), m_surface(surface) {
    const bool alert = surface == CardSurface::alert;
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(alert ? QMargins(0, 20, 0, 0) : QMargins(28, 28, 28, 28));
    m_column->setSpacing(alert ? 6 : 12);
    m_title = new QLabel(this);
    m_text = new QLabel(this);
    for (QLabel* label : {m_title, m_text}) {
        // Titles and texts may quote what the user wrote.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (alert) label->setAlignment(Qt::AlignCenter);
        m_column->addWidget(label);
    }
    restyle();
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, &TitledCard::restyle);
}

void TitledCard::restyle() {
    const DiaryTheme& t = ThemeHub::current();
    const bool alert = m_surface == CardSurface::alert;
    m_title->setFont(alert ? t.text.titleMedium.withWeight(700).font() : t.text.titleLarge.font());
    m_text->setFont(t.text.bodyMedium.font());
    // The alert's texts keep clear of its edges, which carry no margin for the actions' sake.
    const QString inset = alert ? QStringLiteral(" padding: 0 18px;") : QString();
    m_title->setStyleSheet(
        QStringLiteral("color: %1;%2").arg(t.scheme.onSurface.name(QColor::HexArgb), inset));
    m_text->setStyleSheet(
        QStringLiteral("color: %1;%2").arg(t.mutedText().name(QColor::HexArgb), inset));
    // The labels have their new colours by now; the card's own fill and border change only when
    // paintEvent() runs again.
    update();
}

void TitledCard::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    const bool alert = m_surface == CardSurface::alert;
    const DiaryCardStyle& style = alert ? t.dialog : t.card;
    // On an alert a theme radius of 28 is drawn as 20, while 12 stays 12.
    const qreal radius = alert ? qMin<qreal>(style.radius, 20) : style.radius;
    // The pen is centred on the outline, so half its width falls outside it. These insets keep a
    // border of up to 1 pixel (alert) or 2 pixels (panel) within the widget.
    const qreal inset = alert ? 0.5 : 1;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style.border, style.borderWidth));
    p.setBrush(style.color);
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

}  // namespace velmora
