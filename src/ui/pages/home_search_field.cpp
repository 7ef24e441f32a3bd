#include "ui/pages/home_search_field.h"

#include "core/localization/app_strings.h"
#include "kit/app_glyphs.h"
#include "kit/stock_widget_style_sheet.h"
#include "kit/theme_hub.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

constexpr int kHeight = 44;
constexpr int kGlyphLeft = 14;
constexpr int kTextLeft = 40;

}  // namespace

HomeSearchField::HomeSearchField(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("home-search-field"));
    setFrame(false);
    // Qt's own clear button reads its picture from a PNG, and the first PNG
    // Qt reads has it load every image format plugin of the system, here
    // while the first window is built. This one shows the app's own glyph.
    m_clearAction = addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clearAction->setObjectName(QStringLiteral("home-search-clear"));
    m_clearAction->setVisible(false);
    connect(this, &QLineEdit::textChanged, m_clearAction,
            [this](const QString& text) { m_clearAction->setVisible(!text.isEmpty()); });
    connect(m_clearAction, &QAction::triggered, this, [this] {
        clear();
        setFocus(Qt::OtherFocusReason);
    });
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // It paints its own box; the theme's text-field rules would draw another.
    keepOutOfStockWidgetStyleSheet(this);
    applyTheme();
}

QSize HomeSearchField::sizeHint() const {
    return {280, kHeight};
}

void HomeSearchField::applyTheme() {
    const DiaryTheme& theme = ThemeHub::current();
    setFont(theme.text.bodyLarge.font());
    setPlaceholderText(AppStrings::current().searchEntriesHint());
    setMinimumHeight(kHeight);
    setMaximumHeight(kHeight);
    const QString sheet = QStringLiteral(
                              "QLineEdit { background: transparent; border: none; "
                              "padding-left: %1px; padding-right: 8px; color: %2; }")
                              .arg(kTextLeft)
                              .arg(theme.scheme.onSurface.name(QColor::HexArgb));
    // Setting a sheet restyles the field: only when the theme changed it.
    if (styleSheet() != sheet) setStyleSheet(sheet);
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, theme.mutedText());
    pal.setColor(QPalette::Text, theme.scheme.onSurface);
    setPalette(pal);
    m_clearAction->setIcon(glyphIcon(AppGlyph::close, theme.mutedText(), 16));
    m_clearAction->setText(AppStrings::current().clearSearch());
    m_clearAction->setToolTip(m_clearAction->text());
    update();
}

void HomeSearchField::paintEvent(QPaintEvent* event) {
    const DiaryTheme& theme = ThemeHub::current();
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor fill = theme.card.color.isValid() ? theme.card.color : theme.scheme.surface;
        p.setBrush(fill);
        const bool focused = hasFocus();
        QColor border = focused ? theme.scheme.primary : theme.divider;
        p.setPen(QPen(border, focused ? 1.6 : 1.0));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // A magnifier: a ring and its handle.
        const QColor glyph = focused ? theme.scheme.primary : theme.mutedText();
        p.setPen(QPen(glyph, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const qreal cy = height() / 2.0 - 1;
        const QPointF centre(kGlyphLeft + 7, cy);
        p.drawEllipse(centre, 6, 6);
        p.drawLine(centre + QPointF(4.4, 4.4), centre + QPointF(9, 9));
    }
    QLineEdit::paintEvent(event);
}

void HomeSearchField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void HomeSearchField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    update();
}

void HomeSearchField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}

}  // namespace velmora
