#pragma once

#include "kit/app_glyphs.h"
#include "kit/app_router.h"
#include "kit/themed_shell_background.h"

#include <QAbstractButton>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <optional>

namespace velmora {

class AppIconBadge;

// One destination of the rail or the tab bar: icon over label.
class ShellNavItem : public QAbstractButton {
    Q_OBJECT
public:
    ShellNavItem(AppGlyph glyph, AppGlyph activeGlyph, int iconSize, bool rail,
                 QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppGlyph m_glyph, m_activeGlyph;
    int m_iconSize;
    bool m_rail;
    bool m_selected = false;
};

// The frame of the main screens: side rail (860 px and wider) or bottom tab bar,
// a header bar with title and actions, the page's body and a floating primary
// action, all on the themed background.
class DiaryShell : public ThemedShellBackground {
    Q_OBJECT
public:
    using NavigationGuard = std::function<QCoro::Task<bool>(QString location)>;

    static constexpr int wideBreakpoint = 860;

    // The destination index a location marks: none for settings, 1 for the
    // editor, 2 for the trash, 3 for Look back, 0 for anything else.
    static std::optional<int> indexForLocation(const QString& location);

    explicit DiaryShell(const PageContext& context, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }
    void setPrimaryAction(QWidget* action);
    void setActions(const QList<QWidget*>& actions);
    void setShowTitleBar(bool show);
    void setCompactPadding(const QMargins& padding);
    void setWidePadding(const QMargins& padding);
    // Asked before every navigation from the shell's own controls.
    void setNavigationGuard(NavigationGuard guard);

    bool isWide() const { return width() >= wideBreakpoint; }
    QString location() const { return m_context.match.location; }

    // Navigates through the guard: go, or push for the narrow gear button.
    void requestNavigation(const QString& location, bool push = false);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> navigate(QString location, bool push);
    void relayout();
    void retranslate();
    void refreshSelection();
    void refreshIcon();

    PageContext m_context;
    QString m_title;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_primaryAction;
    QList<QPointer<QWidget>> m_actions;
    bool m_showTitleBar = true;
    QMargins m_compactPadding{18, 18, 18, 24};
    QMargins m_widePadding{24, 6, 24, 24};
    NavigationGuard m_guard;

    QWidget* m_bodyHost;
    ShellGlassPanel* m_rail;
    ShellGlassPanel* m_tabBar;
    ShellGlassPanel* m_header;
    AppIconBadge* m_badge;
    class ShellTitleLabel* m_titleLabel;
    QWidget* m_actionsHost;
    QAbstractButton* m_gear;
    ShellNavItem* m_railHome;
    ShellNavItem* m_railWrite;
    ShellNavItem* m_railSettings;
    ShellNavItem* m_railTrash;
    ShellNavItem* m_tabHome;
    ShellNavItem* m_tabWrite;
    ShellNavItem* m_tabTrash;
    ShellNavItem* m_railLookBack;
    ShellNavItem* m_tabLookBack;
};

// A round icon button in the header bar's style.
class ShellIconButton : public QAbstractButton {
    Q_OBJECT
public:
    ShellIconButton(AppGlyph glyph, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppGlyph m_glyph;
};

}  // namespace velmora
