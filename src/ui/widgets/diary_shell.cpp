/*
 * Frames the app's main screens: it places a header, a body area, a floating action and either a
 * side rail or a bottom tab bar, and turns clicks on them into routing. The constructor builds
 * rail and tab bar together, and relayout shows one of the two according to the width and sets the
 * panels' rectangles by hand. Setters that affect the geometry store their value and call
 * relayout. A click goes through requestNavigation to the coroutine navigate, which may wait for
 * the guard's answer before it turns to the router. The selected item follows from the location
 * the shell was built with.
 */
#include "ui/widgets/diary_shell.h"

#include "kit/focus_ring.h"
#include "kit/keyboard_focus_rings.h"

#include "core/container/app_container.h"
#include "core/container/guarded_task.h"
#include "core/identity/app_icon_providers.h"
#include "core/localization/app_strings.h"
#include "kit/theme_hub.h"
#include "ui/widgets/app_icon_badge.h"
#include "ui/widgets/widget_strings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

// ShellNavItem::sizeHint takes 16 off this for the rail layout's side margins of 8 each, so a rail
// item asks for 112 - 16 = 96 px. Margins and sizeHint have to change together.
constexpr int kRailWidth = 112;
constexpr int kOuter = 12;  // gap between the window edge and the glass panels
constexpr int kHeaderHeight = 64;
// Height of one tab. The bar around it is 50 + 2 * 6 = 62 px high, as relayout works out with
// kTabBarPadding.
constexpr int kTabBarHeight = 50;
constexpr int kTabBarPadding = 6;

}  // namespace

// The header's title: bold, one line, cut with an ellipsis.
class ShellTitleLabel : public QWidget {
public:
    using QWidget::QWidget;
    void setText(const QString& text) {
        m_text = text;
        // The object name comes with the first text. The relayout call in the constructor already
        // sets one, so the name is there once the shell is built.
        setObjectName(QStringLiteral("shell-title"));
        update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override { return {120, 30}; }
    // A minimum width of 0 lets the header's layout squeeze the title before anything else;
    // paintEvent elides to whatever width is left.
    QSize minimumSizeHint() const override { return {0, 30}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& t = ThemeHub::current();
        QPainter p(this);
        const QFont f = t.text.titleMedium.withWeight(700).font();
        // The theme's size is replaced by 18 px. The metrics below must come from this same font,
        // or the ellipsis would be placed for another text width.
        QFont big = f;
        big.setPixelSize(18);
        p.setFont(big);
        p.setPen(t.scheme.onSurface);
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(big).elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
};

ShellNavItem::ShellNavItem(AppGlyph glyph, AppGlyph activeGlyph, int iconSize, bool rail,
                           QWidget* parent)
    : QAbstractButton(parent),
      m_glyph(glyph),
      m_activeGlyph(activeGlyph),
      m_iconSize(iconSize),
      m_rail(rail) {
    markOwnFocusRing(this);
    setCursor(Qt::PointingHandCursor);
    // A mouse click leaves the focus where it was, so the ring drawn in paintEvent belongs to
    // keyboard travel.
    setFocusPolicy(Qt::TabFocus);
    repaintOnThemeChange(this);
}

void ShellNavItem::setSelected(bool selected) {
    m_selected = selected;
    // Also kept as a dynamic property, so the state can be read by name through QObject::property.
    setProperty("selected", selected);
    update();
}

QSize ShellNavItem::sizeHint() const {
    // On the tab bar the width is just a wish: the items are added with equal stretch and share
    // what the bar has.
    return m_rail ? QSize(kRailWidth - 16, 76) : QSize(96, kTabBarHeight);
}

void ShellNavItem::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    const QColor color = m_selected ? t.scheme.primary : t.mutedText();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The indicator takes precedence over the pressed tint, so a selected rail item keeps its look
    // while held down. A selected tab has no indicator and shows its state by colour, weight and
    // glyph.
    if (m_rail && m_selected) {
        // A soft indicator behind the selected destination.
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(t.scheme.primary, t.isDark() ? 0.16 : 0.1));
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 16, 16);
    } else if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(t.scheme.primary, 0.08));
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 14, 14);
    }
    QFont f;
    f.setPixelSize(m_rail ? 12 : 11);
    f.setWeight(m_selected ? QFont::Bold : QFont::DemiBold);
    const QFontMetrics fm(f);
    // Leaves 4 px at each side, which is where the label rectangles further down start.
    const int labelWidth = width() - 8;
    // Up to two centred lines on the rail, one on the tab bar.
    QStringList lines;
    {
        QTextLayout layout(text(), f);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        const int maxLines = m_rail ? 2 : 1;
        while (true) {
            QTextLine line = layout.createLine();
            // An invalid line means the text is used up, which ends the loop for labels that need
            // fewer lines than allowed.
            if (!line.isValid()) break;
            line.setLineWidth(labelWidth);
            // The last line allowed takes all the text that is left and cuts it with an ellipsis.
            // On the tab bar that is the first line already, so a label there does not wrap; on
            // the rail one wrapped line may come before it.
            if (lines.size() == maxLines - 1) {
                lines << fm.elidedText(text().mid(line.textStart()), Qt::ElideRight, labelWidth);
                break;
            }
            lines << text().mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    const int gap = m_rail ? 6 : 1;
    // Icon and label are centred as one block. With a 26 px icon, a gap of 6 and two lines of 15
    // px, total is 62, so in an item 76 px high the icon starts at y = 7.
    const int total = m_iconSize + gap + int(lines.size()) * fm.height();
    int y = (height() - total) / 2;
    paintGlyph(p, m_selected ? m_activeGlyph : m_glyph,
               QRectF((width() - m_iconSize) / 2.0, y, m_iconSize, m_iconSize), color);
    y += m_iconSize + gap;
    p.setFont(f);
    p.setPen(color);
    for (const QString& line : lines) {
        p.drawText(QRect(4, y, labelWidth, fm.height()), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += fm.height();
    }
    if (hasFocus()) paintFocusRing(p, QRectF(rect()).adjusted(2, 0, -2, 0), 16);
}

void ShellNavItem::keyPressEvent(QKeyEvent* event) {
    // pressOnEnter tells whether it dealt with the key. Other keys go on to the base class, which
    // handles Space.
    if (!pressOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

ShellIconButton::ShellIconButton(AppGlyph glyph, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph) {
    markOwnFocusRing(this);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(44, 44);
    repaintOnThemeChange(this);
}

void ShellIconButton::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor bg = t.iconButton.background;
    // Pressed is tested before hover: the pointer is usually over a button that is held down, and
    // the hover tint would hide the press.
    if (isDown())
        bg = alphaBlend(t.iconButtonPressed, bg);
    else if (underMouse())
        bg = alphaBlend(t.iconButtonHover, bg);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    // Never below 8, and cut to 22 where it is used, half of the 44 px side and so a full circle.
    // A theme radius of 4 becomes 8, 12 stays 12 and 30 becomes 22.
    const qreal r = qMax<qreal>(8, t.iconButton.radius);
    p.drawRoundedRect(QRectF(rect()), qMin(r, 22.0), qMin(r, 22.0));
    paintGlyph(p, m_glyph, QRectF(rect()).adjusted(11, 11, -11, -11), t.iconButton.foreground);
    if (hasFocus()) paintFocusRing(p, QRectF(rect()), qMin(r, 22.0));
}

void ShellIconButton::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(this, event)) QAbstractButton::keyPressEvent(event);
}

// Matches by prefix, so "/editor/7" gives 1 just as "/editor" does. refreshSelection compares
// against these same numbers, so both have to change together.
std::optional<int> DiaryShell::indexForLocation(const QString& location) {
    if (location.startsWith(QLatin1String("/settings"))) return std::nullopt;
    if (location.startsWith(QLatin1String("/editor"))) return 1;
    if (location.startsWith(QLatin1String("/trash"))) return 2;
    if (location.startsWith(QLatin1String("/look-back"))) return 3;
    return 0;
}

// Rail and tab bar are both built whatever the width, so that relayout can switch between them by
// visibility alone. The refresh calls and relayout stand last because they use the raw pointers
// set before them.
DiaryShell::DiaryShell(const PageContext& context, QWidget* parent)
    : ThemedShellBackground(parent), m_context(context) {
    setObjectName(QStringLiteral("diary-shell"));

    m_bodyHost = new QWidget(this);
    m_bodyHost->setObjectName(QStringLiteral("shell-body"));
    auto* bodyLayout = new QVBoxLayout(m_bodyHost);
    bodyLayout->setSpacing(0);

    // Header: badge and title, then the page's actions and (narrow) the gear.
    m_header = new ShellGlassPanel(this, 22, true);
    m_header->setObjectName(QStringLiteral("shell-header"));
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(14, 10, 10, 10);
    headerLayout->setSpacing(10);
    m_badge = new AppIconBadge(30, m_header);
    m_titleLabel = new ShellTitleLabel(m_header);
    headerLayout->addWidget(m_badge);
    // The stretch gives the title all the spare width and so holds the actions and the gear at the
    // right edge.
    headerLayout->addWidget(m_titleLabel, 1);
    m_actionsHost = new QWidget(m_header);
    auto* actionsLayout = new QHBoxLayout(m_actionsHost);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(8);
    headerLayout->addWidget(m_actionsHost);
    m_gear = new ShellIconButton(AppGlyph::gearFilled, m_header);
    m_gear->setObjectName(QStringLiteral("shell-gear-button"));
    headerLayout->addWidget(m_gear);
    connect(m_gear, &QAbstractButton::clicked, this,
            [this] { requestNavigation(QStringLiteral("/settings"), true); });

    // Side rail.
    m_rail = new ShellGlassPanel(this, 28, true);
    m_rail->setObjectName(QStringLiteral("shell-rail"));
    auto* railLayout = new QVBoxLayout(m_rail);
    railLayout->setContentsMargins(8, 14, 8, 14);
    railLayout->setSpacing(6);
    m_railHome = new ShellNavItem(AppGlyph::houseFilled, AppGlyph::houseFilled, 26, true, m_rail);
    m_railWrite = new ShellNavItem(AppGlyph::pen, AppGlyph::pen, 26, true, m_rail);
    m_railSettings = new ShellNavItem(AppGlyph::gearFilled, AppGlyph::gearFilled, 26, true, m_rail);
    m_railTrash = new ShellNavItem(AppGlyph::binFilled, AppGlyph::binFilled, 26, true, m_rail);
    m_railHome->setObjectName(QStringLiteral("shell-rail-home"));
    m_railWrite->setObjectName(QStringLiteral("shell-rail-write"));
    m_railSettings->setObjectName(QStringLiteral("shell-rail-settings"));
    m_railTrash->setObjectName(QStringLiteral("shell-rail-trash"));
    railLayout->addWidget(m_railHome);
    railLayout->addWidget(m_railWrite);
    m_railLookBack = new ShellNavItem(AppGlyph::lookBack, AppGlyph::lookBack, 26, true, m_rail);
    m_railLookBack->setObjectName(QStringLiteral("shell-rail-look-back"));
    railLayout->addWidget(m_railLookBack);
    railLayout->addWidget(m_railSettings);
    // Takes up the spare height, which sets the trash item apart at the bottom of the rail.
    railLayout->addStretch(1);
    railLayout->addWidget(m_railTrash);

    // Bottom tab bar.
    m_tabBar = new ShellGlassPanel(this, 26, true);
    m_tabBar->setObjectName(QStringLiteral("shell-tab-bar"));
    auto* tabLayout = new QHBoxLayout(m_tabBar);
    tabLayout->setContentsMargins(8, kTabBarPadding, 8, kTabBarPadding);
    tabLayout->setSpacing(4);
    m_tabHome = new ShellNavItem(AppGlyph::house, AppGlyph::houseFilled, 30, false, m_tabBar);
    m_tabWrite = new ShellNavItem(AppGlyph::pen, AppGlyph::pen, 30, false, m_tabBar);
    m_tabTrash = new ShellNavItem(AppGlyph::bin, AppGlyph::binFilled, 30, false, m_tabBar);
    m_tabHome->setObjectName(QStringLiteral("shell-tab-home"));
    m_tabWrite->setObjectName(QStringLiteral("shell-tab-write"));
    m_tabTrash->setObjectName(QStringLiteral("shell-tab-trash"));
    m_tabLookBack = new ShellNavItem(AppGlyph::lookBack, AppGlyph::lookBack, 30, false, m_tabBar);
    m_tabLookBack->setObjectName(QStringLiteral("shell-tab-look-back"));
    // This list, not the order of creation, decides how the tabs stand on screen. In a window 400
    // px wide the bar has 376, less 16 for margins and 12 for spacing, which leaves 348 / 4 = 87
    // px for each tab.
    for (ShellNavItem* item : {m_tabHome, m_tabWrite, m_tabLookBack, m_tabTrash})
        tabLayout->addWidget(item, 1);

    const QList<std::pair<ShellNavItem*, QString>> destinations = {
        {m_railHome, QStringLiteral("/")},       {m_tabHome, QStringLiteral("/")},
        {m_railWrite, QStringLiteral("/editor")}, {m_tabWrite, QStringLiteral("/editor")},
        {m_railTrash, QStringLiteral("/trash")},  {m_tabTrash, QStringLiteral("/trash")},
        {m_railSettings, QStringLiteral("/settings")},
        {m_railLookBack, QStringLiteral("/look-back")}, {m_tabLookBack, QStringLiteral("/look-back")}};
    for (const auto& [item, target] : destinations) {
        // The closure gets its own copy of the target, because the list it comes from is gone once
        // the constructor returns.
        connect(item, &QAbstractButton::clicked, this,
                [this, target = target] { requestNavigation(target); });
    }

    if (m_context.container) {
        m_context.container->observe(appIconControllerProvider, this, [this] { refreshIcon(); });
    }
    refreshIcon();
    retranslate();
    refreshSelection();
    relayout();
}

void DiaryShell::refreshIcon() {
    // Without a container there is no choice to read, and the badge stays as it was built.
    if (!m_context.container) return;
    auto controller = m_context.container->read(appIconControllerProvider);
    m_badge->setSelection(resolveAppIconSelection(controller->state()));
}

// Runs in the constructor and again on a language or locale change. An item whose text is set
// elsewhere would keep the old language.
void DiaryShell::retranslate() {
    const AppStrings s = stringsOf(this);
    m_railHome->setText(s.homeNav());
    m_tabHome->setText(s.homeNav());
    m_railWrite->setText(s.writeNav());
    m_tabWrite->setText(s.writeNav());
    m_railTrash->setText(s.trashNav());
    m_tabTrash->setText(s.trashNav());
    m_railSettings->setText(s.settingsTitle());
    m_railLookBack->setText(s.lookBackNav());
    m_tabLookBack->setText(s.lookBackNav());
    m_gear->setToolTip(s.settingsTooltip());
}

void DiaryShell::refreshSelection() {
    const QString loc = location();
    const std::optional<int> index = indexForLocation(loc);
    // An empty optional equals no number, so on a settings location the index comparisons all give
    // false and the settings item is lit by its own prefix test.
    m_railHome->setSelected(index == 0);
    m_railWrite->setSelected(index == 1);
    m_railTrash->setSelected(index == 2);
    m_railSettings->setSelected(loc.startsWith(QLatin1String("/settings")));
    // The tab bar has no settings item; Home stands in for it.
    const int tab = index.value_or(0);
    m_tabHome->setSelected(tab == 0);
    m_tabWrite->setSelected(tab == 1);
    m_tabTrash->setSelected(tab == 2);
    m_railLookBack->setSelected(index == 3);
    m_tabLookBack->setSelected(tab == 3);
}

void DiaryShell::setTitle(const QString& title) {
    m_title = title;
    m_titleLabel->setText(title);
}

void DiaryShell::setBody(QWidget* body) {
    // deleteLater rather than delete, as the change may be asked for from within an event of the
    // old body. The QPointer reads as null if that widget has been destroyed in the meantime.
    if (m_body) m_body->deleteLater();
    m_body = body;
    // addWidget also makes the host the parent, so the body is destroyed with the shell. A null
    // body leaves the host empty.
    if (body) m_bodyHost->layout()->addWidget(body);
}

void DiaryShell::setPrimaryAction(QWidget* action) {
    if (m_primaryAction) m_primaryAction->deleteLater();
    m_primaryAction = action;
    if (action) {
        // The action is a child of the shell itself and in no layout; relayout places it.
        // setParent hides a widget, hence the show after it.
        action->setParent(this);
        action->show();
    }
    relayout();
}

void DiaryShell::setActions(const QList<QWidget*>& actions) {
    for (const auto& a : m_actions) {
        if (a) a->deleteLater();
    }
    m_actions.clear();
    for (QWidget* a : actions) {
        m_actionsHost->layout()->addWidget(a);
        m_actions << a;
    }
    // Needed for an empty list too: relayout then hides the host, and perhaps the whole header.
    relayout();
}

void DiaryShell::setShowTitleBar(bool show) {
    m_showTitleBar = show;
    relayout();
}

void DiaryShell::setCompactPadding(const QMargins& padding) {
    m_compactPadding = padding;
    relayout();
}

void DiaryShell::setWidePadding(const QMargins& padding) {
    m_widePadding = padding;
    relayout();
}

void DiaryShell::setNavigationGuard(NavigationGuard guard) {
    m_guard = std::move(guard);
}

void DiaryShell::requestNavigation(const QString& location, bool push) {
    // QCoro starts a task at once, so without a guard navigate gets to the router within this
    // call. With a guard the move may come later, and the caller gets no result either way.
    launchGuarded(this, navigate(location, push));
}

// target is taken by value, since the coroutine may outlive the caller's string while it waits.
QCoro::Task<void> DiaryShell::navigate(QString target, bool push) {
    // Set before the wait, during which the shell may be destroyed. The router is copied to a
    // local for the same reason: after the wait no member may be read until self has been checked.
    QPointer<DiaryShell> self(this);
    AppRouter* router = m_context.router;
    if (m_guard) {
        const bool allowed = co_await m_guard(target);
        if (!allowed) co_return;
    }
    // The answer counts only while this shell is still on the page stack.
    if (!self || !router || !router->hosts(self)) co_return;
    if (push) {
        router->push(target);
    } else {
        router->go(target);
    }
}

void DiaryShell::resizeEvent(QResizeEvent* event) {
    ThemedShellBackground::resizeEvent(event);
    relayout();
}

void DiaryShell::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)
        retranslate();
    ThemedShellBackground::changeEvent(event);
}

void DiaryShell::relayout() {
    const bool wide = isWide();
    const int w = width(), h = height();
    const bool onSettings = location().startsWith(QLatin1String("/settings"));
    const bool hasActions = !m_actions.isEmpty();
    const bool showGear = !wide && !onSettings;
    // In a narrow window outside settings the gear alone keeps the header in view, even with no
    // title and no actions.
    const bool headerShown = m_showTitleBar || hasActions || showGear;
    m_gear->setVisible(showGear);
    m_badge->setVisible(m_showTitleBar);
    m_titleLabel->setVisible(true);
    // Emptied rather than hidden: a hidden label would drop out of the header's layout together
    // with its stretch, and the actions would no longer be held to the right.
    m_titleLabel->setText(m_showTitleBar ? m_title : QString());
    m_actionsHost->setVisible(hasActions);
    m_rail->setVisible(wide);
    m_tabBar->setVisible(!wide);
    m_header->setVisible(headerShown);

    QRect content;
    QRect body;
    if (wide) {
        m_rail->setGeometry(kOuter, kOuter, kRailWidth, qMax(0, h - 2 * kOuter));
        content = QRect(kOuter + kRailWidth, 0, qMax(0, w - kOuter - kRailWidth), h);
        int top = 0;
        if (headerShown) {
            m_header->setGeometry(
                content.left() + m_widePadding.left(), kOuter,
                qMax(0, content.width() - m_widePadding.left() - m_widePadding.right()),
                kHeaderHeight);
            top = kOuter + kHeaderHeight;
        }
        // In a 1000 x 700 window with the default padding, content starts at x = 124 and the
        // header ends at y = 76, so the body is at (148, 82), 828 wide and 594 high. Without a
        // header top stays 0 and the padding counts from the window's edge.
        body = QRect(content.left(), top, content.width(), h - top).marginsRemoved(m_widePadding);
    } else {
        const int barHeight = kTabBarHeight + 2 * kTabBarPadding;
        m_tabBar->setGeometry(kOuter, h - kOuter - barHeight, qMax(0, w - 2 * kOuter), barHeight);
        int top = 0;
        if (headerShown) {
            m_header->setGeometry(kOuter, kOuter, qMax(0, w - 2 * kOuter), kHeaderHeight);
            top = kOuter + kHeaderHeight;
        }
        const int bottom = h - kOuter - barHeight;
        // In a 400 x 800 window the bar starts at y = 800 - 12 - 62 = 726. With the header shown
        // and the default padding, the body is at (18, 94), 364 wide and 608 high, and ends 24 px
        // above the bar.
        body = QRect(0, top, w, qMax(0, bottom - top)).marginsRemoved(m_compactPadding);
    }
    // Padding larger than the room left gives a rectangle of negative size; the host then gets an
    // empty one instead.
    m_bodyHost->setGeometry(body.isValid() ? body : QRect());
    m_bodyHost->layout()->setContentsMargins(0, 0, 0, 0);
    if (m_primaryAction) {
        const QSize size = m_primaryAction->sizeHint().expandedTo(m_primaryAction->minimumSize());
        const int right = wide ? w - m_widePadding.right() : w - m_compactPadding.right();
        // In a narrow window the action floats 16 px above the tab bar, whose geometry has to be
        // set earlier in this same pass. With the bar at y = 726 the action's lower edge is at
        // 710.
        const int bottom = wide ? h - m_widePadding.bottom() : m_tabBar->geometry().top() - 16;
        m_primaryAction->setGeometry(right - size.width(), bottom - size.height(), size.width(),
                                     size.height());
        // The action shares its area with the body host and must stay on top of it.
        m_primaryAction->raise();
    }
    update();
}

}  // namespace velmora
