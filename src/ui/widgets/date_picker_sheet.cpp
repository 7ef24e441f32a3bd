/*
 * Shows modal sheets over a window in which the user picks one day or a range of days, and hands
 * the answer to a waiting coroutine. Each show function builds a PickerSheet, puts its picker into
 * the content layout, calls open() and then awaits the finished signal. The buttons, the keys and
 * a press on the barrier all end in PickerSheet::finish(), which closes the sheet and emits that
 * signal. For a range, RangePickerBody keeps both dates and swaps in a new wheel whenever the
 * edited field or its date changes.
 */
#include "ui/widgets/date_picker_sheet.h"

#include "kit/focus_chain.h"
#include "kit/focus_ring.h"
#include "kit/keyboard_focus_rings.h"

#include "core/localization/app_strings.h"
#include "kit/action_button.h"
#include "kit/theme_hub.h"
#include "ui/widgets/wheel_date_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <qcoro/qcorosignal.h>

namespace velmora {

namespace {

// Rounds the two top corners only, since the bottom edge sits on the window's lower border. The
// fill is made opaque, or the dimmed page would show through a translucent theme colour.
class SheetPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& theme = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const qreal r = 22;
        QRectF box = rect();
        path.moveTo(box.left(), box.bottom());
        path.lineTo(box.left(), box.top() + r);
        path.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
        path.lineTo(box.right() - r, box.top());
        path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
        path.lineTo(box.bottomRight());
        path.closeSubpath();
        QColor fill =
            theme.bottomSheet.color.isValid() ? theme.bottomSheet.color : theme.scheme.surface;
        fill.setAlpha(255);
        p.fillPath(path, fill);
    }
};

}  // namespace

// One of the two field buttons of the range picker, with a small label over the current value. The
// highlight marks the field the wheel edits and is separate from keyboard focus, which gets its
// own ring.
class RangeFieldButton : public QAbstractButton {
public:
    RangeFieldButton(QString label, QWidget* parent)
        : QAbstractButton(parent), m_label(std::move(label)) {
        markOwnFocusRing(this);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(58);
    }
    void setValue(const QString& value) {
        m_value = value;
        update();
    }
    void setHighlighted(bool on) {
        m_on = on;
        update();
    }
    bool highlighted() const { return m_on; }
    QSize sizeHint() const override { return {140, 58}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& theme = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_on ? theme.scheme.primary : theme.scheme.onSurface;
        fill.setAlphaF(m_on ? 0.14 : 0.05);
        QColor border = m_on ? theme.scheme.primary : theme.divider;
        p.setPen(QPen(border, m_on ? 1.6 : 1.0));
        p.setBrush(fill);
        // The box is inset by 1 px because the pen is centred on its edge: the 1.6 px border
        // reaches 0.8 px outwards and would otherwise be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        QFont small = theme.text.labelMedium.font();
        p.setFont(small);
        p.setPen(theme.mutedText());
        p.drawText(QRectF(14, 6, width() - 28, 20), Qt::AlignLeft | Qt::AlignVCenter, m_label);
        QFont big = theme.text.titleMedium.font();
        big.setBold(true);
        p.setFont(big);
        p.setPen(m_on ? theme.scheme.primary : theme.scheme.onSurface);
        p.drawText(QRectF(14, 26, width() - 28, 26), Qt::AlignLeft | Qt::AlignVCenter, m_value);
        if (hasFocus()) paintFocusRing(p, QRectF(rect()), 14);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Enter is tried here first because the sheet takes it as Save. Keys the button has no use
        // for travel on to the sheet, so Escape still cancels from here.
        if (!pressOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
    }

private:
    QString m_label;
    QString m_value;
    bool m_on = false;
};

PickerSheet::PickerSheet(QWidget* window, const QString& title)
    : QWidget(window), m_panel(new SheetPanel(this)), m_rise(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("picker-sheet"));
    // Deletion on close is deferred to the event loop, so finish() can still use its members and
    // emit after calling close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    // The sheet is in no layout of the window, so it watches the window's resize events to keep
    // covering it.
    window->installEventFilter(this);

    const AppStrings strings = AppStrings::current();
    const DiaryTheme& theme = ThemeHub::current();
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(12, 10, 12, 18);
    layout->setSpacing(8);
    auto* top = new QHBoxLayout;
    auto* cancel = new ActionButton(strings.cancelAction(), m_panel);
    cancel->setObjectName(QStringLiteral("picker-sheet-cancel"));
    cancel->setVariant(ActionButtonVariant::plain);
    cancel->setOnPressed([this] { finish(false); });
    auto* save = new ActionButton(strings.saveAction(), m_panel);
    save->setObjectName(QStringLiteral("picker-sheet-save"));
    save->setVariant(ActionButtonVariant::plain);
    save->setOnPressed([this] { finish(true); });
    auto* heading = new QLabel(title, m_panel);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(theme.text.titleMedium.withWeight(700).font());
    QPalette pal = heading->palette();
    pal.setColor(QPalette::WindowText, theme.scheme.onSurface);
    heading->setPalette(pal);
    top->addWidget(cancel);
    top->addWidget(heading, 1);
    top->addWidget(save);
    layout->addLayout(top);
    m_content = new QVBoxLayout;
    m_content->setSpacing(10);
    layout->addLayout(m_content);

    m_rise->setDuration(260);
    m_rise->setEasingCurve(QEasingCurve::OutCubic);
    // One progress value from 0 to 1 drives both the panel's position and the darkness of the
    // barrier.
    connect(m_rise, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        place(m_progress);
        update();
    });
}

void PickerSheet::open() {
    // Must be read before setFocus() below, or the sheet would remember itself and finish() could
    // not give focus back to the control that opened it.
    m_focusBefore = QApplication::focusWidget();
    raise();
    show();
    setFocus();
    place(0);
    m_rise->setStartValue(0.0);
    m_rise->setEndValue(1.0);
    m_rise->start();
}

// Puts the panel in the middle, at most 640 px wide, and lifts it from below the bottom edge by
// its share of progress. In a 1000 x 800 window with a panel 300 px high, x is 180 and y goes from
// 800 at progress 0 through 650 at 0.5 to 500 at 1.
void PickerSheet::place(qreal progress) {
    const int maxWidth = std::min(width(), 640);
    const int height = m_panel->sizeHint().height();
    const int x = (width() - maxWidth) / 2;
    const int y = int(this->height() - height * progress);
    m_panel->setGeometry(x, y, maxWidth, height);
}

void PickerSheet::finish(bool accepted) {
    // Only the first answer counts: a second key press or click before the deferred deletion must
    // not emit finished again or change m_accepted.
    if (m_done) return;
    m_done = true;
    m_accepted = accepted;
    close();
    // Keyboard users go on from the control that opened the sheet; given back
    // before the answer, which may rebuild that control in place.
    if (m_focusBefore && m_focusBefore->isVisible()) m_focusBefore->setFocus(Qt::OtherFocusReason);
    Q_EMIT finished(accepted);
}

// The sheet is a child of the window, so plain Tab handling would move on to the controls beneath
// it.
bool PickerSheet::focusNextPrevChild(bool next) {
    return cycleFocusWithin(this, next);
}

void PickerSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The alpha grows with the rise, from 0 through 22 at the halfway point to 45 of 255 when the
    // sheet is fully up.
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.18 * m_progress)));
}

void PickerSheet::mousePressEvent(QMouseEvent*) {
    // A tap on the barrier dismisses without a result.
    finish(false);
}

void PickerSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        finish(false);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Arrives here when the sheet itself has focus or when the focused child let the key pass,
        // so Enter saves without a move to the Save button.
        finish(true);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void PickerSheet::resizeEvent(QResizeEvent*) {
    // Uses the progress reached so far, so a resize during the rise doesn't make the panel jump to
    // its end position.
    place(m_progress);
}

bool PickerSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // The event is only observed; returning true would keep the window from handling its own
    // resize.
    return false;
}

RangePickerBody::RangePickerBody(const SelectableDateBounds& bounds, DateRange initial,
                                 bool chinese, QWidget* parent)
    : QWidget(parent), m_bounds(bounds), m_range(initial), m_chinese(chinese) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_fields = new QWidget(this);
    auto* row = new QHBoxLayout(m_fields);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(10);
    m_startButton = new RangeFieldButton(
        chinese ? QStringLiteral("开始日期") : QStringLiteral("Start"), m_fields);
    m_startButton->setObjectName(QStringLiteral("range-picker-start"));
    m_endButton = new RangeFieldButton(chinese ? QStringLiteral("结束日期") : QStringLiteral("End"),
                                       m_fields);
    m_endButton->setObjectName(QStringLiteral("range-picker-end"));
    row->addWidget(m_startButton);
    row->addWidget(m_endButton);
    connect(m_startButton, &QAbstractButton::clicked, this, [this] { setEditingStart(true); });
    connect(m_endButton, &QAbstractButton::clicked, this, [this] { setEditingStart(false); });
    m_layout->addWidget(m_fields);
    // Both buttons must exist by now, as rebuild() writes to them. No wheel exists yet, so this
    // call makes the first one, for the start date.
    rebuild();
}

void RangePickerBody::setEditingStart(bool start) {
    if (m_editingStart == start) return;
    m_editingStart = start;
    rebuild();
}

// Serves as the wheel's identity: it names both field and date, so a change of either gives a new
// key, by which rebuild() sees that the wheel no longer fits.
QString RangePickerBody::wheelKey() const {
    const QDate date = m_editingStart ? m_range.start : m_range.end;
    return (m_editingStart ? QStringLiteral("start-") : QStringLiteral("end-")) +
           date.toString(Qt::ISODate);
}

void RangePickerBody::choose(QDate day) {
    // The range changes at once and only the redraw waits, so range() is already right if Save
    // comes before the rebuild.
    m_range = adjustRange(m_range, m_editingStart, day);
    // The wheel is made anew for the new date once the current event is done.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

// Brings the buttons and the wheel in line with m_range and m_editingStart. The button texts are
// set each time, as choosing one end may have moved the other through adjustRange().
void RangePickerBody::rebuild() {
    const QDate today = QDate::currentDate();
    m_startButton->setValue(CalendarFilter::formatSelectionDate(m_range.start, today));
    m_endButton->setValue(CalendarFilter::formatSelectionDate(m_range.end, today));
    m_startButton->setHighlighted(m_editingStart);
    m_endButton->setHighlighted(!m_editingStart);
    const QString key = wheelKey();
    // The wheel already shows this field and date, so it is kept, along with whatever the user is
    // doing with it.
    if (m_wheel && m_wheel->objectName() == key) return;
    // The old wheel is deleted later from the event loop, while m_wheel moves on to its successor
    // right away.
    if (m_wheel) m_wheel->deleteLater();
    m_wheel = new WheelDatePicker(m_editingStart ? m_range.start : m_range.end, m_bounds.first,
                                  m_bounds.last, m_chinese, this);
    m_wheel->setObjectName(key);
    m_wheel->setFixedHeight(216);
    connect(m_wheel, &WheelDatePicker::dateChanged, this, [this](QDate d) { choose(d); });
    m_layout->addWidget(m_wheel);
}

// Resolves to the chosen day, or to nullopt when the sheet is cancelled. The bounds and the date
// are taken by value, so they live in the coroutine's frame across the wait.
QCoro::Task<std::optional<QDate>> showDayPickerSheet(QWidget* context, SelectableDateBounds bounds,
                                                     QDate initial) {
    const AppStrings strings = AppStrings::current();
    QPointer<PickerSheet> sheet = new PickerSheet(context->window(), strings.pickDate());
    auto* wheel = new WheelDatePicker(clampDate(initial, bounds), bounds.first, bounds.last,
                                      strings.isChinese(), sheet->panel());
    wheel->setObjectName(QStringLiteral("day-picker-wheel"));
    wheel->setFixedHeight(216);
    sheet->contentLayout()->addWidget(wheel);
    // Starts from the wheel's own date, so Save without a turn of the wheel still gives a day. The
    // value is shared with the slot and outlives the wheel, which is deleted along with the sheet.
    auto chosen = std::make_shared<QDate>(wheel->date());
    QObject::connect(wheel, &WheelDatePicker::dateChanged, sheet,
                     [chosen](QDate d) { *chosen = d; });
    sheet->open();
    const bool accepted = co_await qCoro(sheet.data(), &PickerSheet::finished);
    if (!accepted) co_return std::nullopt;
    co_return *chosen;
}

// Works like the day picker, but reads the range once, at the end, instead of following each
// change.
QCoro::Task<std::optional<DateRange>> showRangePickerSheet(QWidget* context,
                                                           SelectableDateBounds bounds,
                                                           DateRange initial) {
    const AppStrings strings = AppStrings::current();
    QPointer<PickerSheet> sheet = new PickerSheet(context->window(), strings.pickDateRange());
    const bool chinese = QLocale().name().startsWith(QLatin1String("zh"));
    auto* body = new RangePickerBody(bounds, initial, chinese, sheet->panel());
    body->setObjectName(QStringLiteral("range-picker-body"));
    sheet->contentLayout()->addWidget(body);
    QPointer<RangePickerBody> guard(body);
    auto result = std::make_shared<DateRange>(initial);
    // Connected before the co_await below makes its own connection. Slots run in the order they
    // were connected, so the result is filled in before the coroutine goes on. It is also filled
    // on cancel, but then dropped for nullopt.
    QObject::connect(sheet.data(), &PickerSheet::finished, body, [result, guard](bool) {
        if (guard) *result = guard->range();
    });
    sheet->open();
    const bool accepted = co_await qCoro(sheet.data(), &PickerSheet::finished);
    if (!accepted) co_return std::nullopt;
    co_return *result;
}

}  // namespace velmora
