/*
 * Provides the two strips of controls around the camera page's body. The top bar positions its
 * children by hand, because the switch button lies over the header instead of beside it. The
 * bottom bar builds its buttons up front and hides them; its user calls clear and then shows the
 * ones it wants, setting their handlers and any labels itself.
 */
#include "ui/pages/camera_capture_bars.h"

#include "kit/action_button.h"
#include "kit/theme_hub.h"
#include "ui/pages/media_preview_parts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

CameraTopBar::CameraTopBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("camera-top-bar"));
    m_header = new DetailPageHeader(this);
    m_switch = new ActionButton(QString(), this);
    m_switch->setObjectName(QStringLiteral("camera-switch"));
    m_switch->setGlyph(AppGlyph::camera);
    m_switch->setVariant(ActionButtonVariant::tinted);
    m_switch->setMinHeight(40);
    m_switch->setPadding(QMargins(11, 8, 11, 8));
    // Header and button are overlapping siblings, and the header covers the whole bar. Raising the
    // button keeps it visible and lets it receive the clicks.
    m_switch->raise();
    styleTitle();
    // After the header's own reaction to a theme change, which resets the font.
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] { styleTitle(); });
}

// Finds the header's label by object name, so a renamed label would silently keep its normal look.
// It has to run again after each theme change.
void CameraTopBar::styleTitle() {
    auto* title = m_header->findChild<QLabel*>(QStringLiteral("preview-page-title"));
    if (!title) return;
    title->setObjectName(QStringLiteral("preview-page-title"));
    // Starts from the label's current font, so only the weight changes and the header's size and
    // family survive.
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
}

void CameraTopBar::setTitle(const QString& title) {
    m_header->setTitle(title);
}

QString CameraTopBar::title() const {
    return m_header->title();
}

QSize CameraTopBar::sizeHint() const {
    // The width comes from the header alone; the height is the larger of the two. A header of 36
    // and a button of 40 give 40.
    return m_header->sizeHint().expandedTo(QSize(0, m_switch->sizeHint().height()));
}

void CameraTopBar::resizeEvent(QResizeEvent*) {
    m_header->setGeometry(rect());
    const QSize size = m_switch->sizeHint();
    // Right-aligned and centred vertically: in a bar of 400 by 56 a button of 90 by 40 lands at x
    // 310, y 8.
    m_switch->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(),
                          size.height());
}

CameraBottomBar::CameraBottomBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("camera-bottom-bar"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);
    // Together with the stretch at the end this centres whichever buttons are visible, since
    // hidden widgets take no room in the row.
    m_row->addStretch(1);
    const int outline = int(ActionButtonVariant::outline);
    const int filled = int(ActionButtonVariant::filled);
    m_cancelCrop = add("camera-cancel-crop", outline, false);
    m_applyCrop = add("camera-apply-crop", filled, false);
    m_applyCrop->setGlyph(AppGlyph::check);
    m_retakePhoto = add("camera-retake-photo", outline, false);
    m_cropPhoto = add("camera-crop-photo", int(ActionButtonVariant::tinted), false);
    m_usePhoto = add("camera-use-photo", filled, false);
    m_usePhoto->setGlyph(AppGlyph::check);
    m_retakeVideo = add("camera-retake-video", outline, false);
    m_useVideo = add("camera-use-video", filled, false);
    m_useVideo->setGlyph(AppGlyph::check);
    m_shutter = add("camera-shutter", filled, false);
    // These sizes replace the smaller ones that add has just set, so they must follow that call.
    m_shutter->setMinHeight(54);
    m_shutter->setMinimumWidth(260);
    m_shutter->setPadding(QMargins(28, 14, 28, 14));
    m_row->addStretch(1);
    clear();
}

ActionButton* CameraBottomBar::add(const char* name, int variant, bool expand) {
    auto* button = new ActionButton(QString(), this);
    button->setObjectName(QLatin1String(name));
    button->setVariant(ActionButtonVariant(variant));
    button->setExpand(expand);
    button->setMinHeight(46);
    button->setMinimumWidth(130);
    m_row->addWidget(button);
    return button;
}

// Labels and handlers are left as they were. A new button has to be listed here too, or it would
// stay on screen when the page changes state.
void CameraBottomBar::clear() {
    for (ActionButton* b : {m_cancelCrop, m_applyCrop, m_retakePhoto, m_cropPhoto, m_usePhoto,
                            m_retakeVideo, m_useVideo, m_shutter}) {
        b->hide();
    }
}

}  // namespace velmora
