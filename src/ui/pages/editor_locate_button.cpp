/*
 * Shows a place button that gives way to a spinner while the draft is locating, and runs the
 * lookup behind it. A click goes to fillCurrentLocation(), which starts locate(); that sets the
 * draft's locating flag, waits for the service, and passes the name to the page's callback or
 * shows an error. The draft owns the flag, and sync() follows its changed signal to swap button
 * and spinner. Widget and draft can both disappear during the wait, so the coroutine checks
 * guarded pointers to them afterwards.
 */
#include "ui/pages/editor_locate_button.h"

#include "core/container/app_container.h"
#include "core/container/async_value.h"
#include "core/container/guarded_task.h"
#include "core/editor/editor_draft.h"
#include "core/localization/app_strings.h"
#include "core/location/location_providers.h"
#include "kit/action_button.h"
#include "kit/app_glyphs.h"
#include "kit/app_snack_bar.h"
#include "kit/theme_hub.h"
#include "ui/widgets/widget_strings.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace velmora {

namespace {

constexpr int kSide = 36;

// A round icon button with the place glyph.
class LocateGlyphButton : public QAbstractButton {
public:
    explicit LocateGlyphButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the button, but a click does not take the focus from the text field being
        // edited.
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(kSide, kSide);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& theme = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Pressed wins over hover, and a disabled button shows neither.
        if (isEnabled() && (underMouse() || isDown())) {
            p.setPen(Qt::NoPen);
            p.setBrush(isDown() ? theme.iconButtonPressed : theme.iconButtonHover);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        QColor color = theme.scheme.primary;
        if (!isEnabled()) color = withAlpha(theme.mutedText(), 0.45);
        paintGlyph(p, AppGlyph::place, QRectF(rect()).adjusted(8, 8, -8, -8), color);
    }
    // The hover circle depends on underMouse(), so entering and leaving each have to ask for a
    // repaint.
    void enterEvent(QEnterEvent* event) override {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }
};

}  // namespace

EditorLocateButton::EditorLocateButton(EditorDraft* draft, const PageContext& context,
                                       std::function<void(const QString&)> applyPlace,
                                       QWidget* parent)
    : QWidget(parent), m_draft(draft), m_context(context), m_applyPlace(std::move(applyPlace)) {
    setObjectName(QStringLiteral("editor-locate"));
    setFixedSize(kSide, kSide);
    m_button = new LocateGlyphButton(this);
    m_button->setObjectName(QStringLiteral("editor-locate-button"));
    connect(m_button, &QAbstractButton::clicked, this, [this] { fillCurrentLocation(); });
    m_spin = new QTimer(this);
    // Twelve steps of 80 ms bring the counter round every 960 ms.
    m_spin->setInterval(80);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_spinStep = (m_spinStep + 1) % 12;
        update();
    });
    repaintOnThemeChange(this);
    if (m_draft) connect(m_draft, &EditorDraft::changed, this, [this] { sync(); });
    // Takes over the state of a draft that may already be locating, before any change signal
    // arrives.
    sync();
    m_button->setToolTip(stringsOf(this).locationLabel());
}

EditorLocateButton::~EditorLocateButton() = default;

QSize EditorLocateButton::sizeHint() const {
    return {kSide, kSide};
}

// The button fills the whole widget, so it must be hidden for the spinner painted underneath to
// show. Without a draft it stays visible but disabled.
void EditorLocateButton::sync() {
    const bool locating = m_draft && m_draft->isLocating();
    m_button->setVisible(!locating);
    m_button->setEnabled(m_draft && !m_draft->isSaving() && !m_draft->isDeleting());
    // Starting an active timer would restart its interval, and frequent draft changes could then
    // hold the spinner still.
    if (locating && !m_spin->isActive()) m_spin->start();
    if (!locating) m_spin->stop();
    update();
}

void EditorLocateButton::fillCurrentLocation() {
    // This can be called without the button, so the button's disabled state is not enough to keep
    // a second lookup out.
    if (!m_draft || m_draft->isLocating() || m_draft->isSaving() || m_draft->isDeleting()) return;
    QPointer<EditorLocateButton> self(this);
    QPointer<EditorDraft> draft = m_draft;
    // Receives what escapes locate(). Draft and widget are checked separately, as either can be
    // gone without the other.
    launchGuarded(this, locate(), [self, draft](std::exception_ptr error) {
        if (draft) draft->setLocating(false);
        if (self) {
            showAppSnackBar(self, stringsOf(self).locationLookupFailed(errorText(error)),
                            AppSnackBarTone::error);
        }
    });
}

QCoro::Task<void> EditorLocateButton::locate() {
    QPointer<EditorLocateButton> self(this);
    QPointer<EditorDraft> draft = m_draft;
    if (!draft || !m_context.container) co_return;
    // The shared pointer lives in the coroutine frame and keeps the service alive across the wait.
    const std::shared_ptr<LocationService> service =
        m_context.container->read(locationServiceProvider);
    // Set before the wait, so another request in the meantime stops at the check in
    // fillCurrentLocation().
    draft->setLocating(true);
    LocationLookupResult result;
    try {
        auto lookup = service->lookupCurrentLocation(stringsOf(this).locale());
        result = co_await std::move(lookup);
    } catch (...) {
        // The flag is released on this path too, and the exception goes on to the handler that
        // reports it.
        if (draft) draft->setLocating(false);
        throw;
    }
    if (draft) draft->setLocating(false);
    // An answer for a page that has gone is dropped.
    if (!self || !draft) co_return;
    const AppStrings s = stringsOf(this);
    // A success without a place name does not count as one and falls through to the error message.
    if (result.success && result.placeName) {
        if (m_applyPlace) m_applyPlace(*result.placeName);
        showAppSnackBar(this, s.locationUpdated(), AppSnackBarTone::success);
        co_return;
    }
    showAppSnackBar(this, locationFailureMessage(s, result), AppSnackBarTone::error);
}

QString EditorLocateButton::locationFailureMessage(const AppStrings& s,
                                                   const LocationLookupResult& result) {
    // A result without a failure reason is treated as positionUnavailable, which ends in the
    // general message carrying the result's own error text.
    switch (result.failure.value_or(LocationLookupFailure::positionUnavailable)) {
        case LocationLookupFailure::serviceDisabled:
            return s.locationServiceDisabled();
        case LocationLookupFailure::permissionDenied:
            return s.locationPermissionDenied();
        case LocationLookupFailure::permissionDeniedForever:
            return s.locationPermissionDeniedForever();
        case LocationLookupFailure::positionUnavailable:
            break;
    }
    return s.locationLookupFailed(result.error);
}

void EditorLocateButton::paintEvent(QPaintEvent*) {
    if (!m_draft || !m_draft->isLocating()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintActivityIndicator(p, QRectF(rect()).adjusted(8, 8, -8, -8),
                           ThemeHub::current().scheme.primary, m_spinStep);
}

void EditorLocateButton::changeEvent(QEvent* event) {
    // The tooltip is stored as translated text, so a language change has to set it again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        m_button->setToolTip(stringsOf(this).locationLabel());
    }
    QWidget::changeEvent(event);
}

}  // namespace velmora
