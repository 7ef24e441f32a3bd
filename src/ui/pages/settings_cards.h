#pragma once

#include "kit/activity_spinner.h"

#include "kit/wrap_row.h"

#include "core/identity/app_icon.h"
#include "kit/app_glyphs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace velmora {

class AppIconBadge;
class ContextTooltip;
class ToggleSwitch;

// The text roles of the settings page; a label keeps its role's look across
// theme changes. Everything is plain text: names and failures come from the
// user or the system.
enum class SettingsTextRole { title, hint, summary, label, body, error };

class SettingsLabel : public QLabel {
    Q_OBJECT
public:
    explicit SettingsLabel(SettingsTextRole role, QWidget* parent = nullptr);
    void setMaxLines(int lines);

private:
    void restyle();
    SettingsTextRole m_role;
    int m_maxLines = 0;
};

// A glyph in primary on a softly tinted rounded tile.
class SettingsIconTile : public QWidget {
    Q_OBJECT
public:
    explicit SettingsIconTile(AppGlyph glyph, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppGlyph m_glyph;
};

// "On" / "Off" on a fully rounded chip.
class StatusChip : public QWidget {
    Q_OBJECT
public:
    explicit StatusChip(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// One section of the page: icon tile, title and hint, then its content. An
// expandable card adds a summary and a chevron; tapping the head opens or
// closes it, and the content shows only while it is open.
class SettingsSectionCard : public QWidget {
    Q_OBJECT
public:
    SettingsSectionCard(AppGlyph glyph, bool expandable, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setHint(const QString& hint);
    void setSummary(const QString& summary);
    QString summary() const;
    bool isExpandable() const { return m_expandable; }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    void toggle() { setOpen(!m_open); }
    QWidget* content() const { return m_content; }
    QVBoxLayout* contentLayout() const { return m_contentLayout; }

Q_SIGNALS:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshSummary();
    bool m_expandable;
    bool m_open = false;
    SettingsLabel* m_title;
    SettingsLabel* m_hint;
    SettingsLabel* m_summary;
    QWidget* m_head;
    QAbstractButton* m_chevron = nullptr;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
};

// A labelled switch with its hint, an info tooltip and an "On"/"Off" chip.
class SettingsToggleRow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsToggleRow(QWidget* parent = nullptr);
    void setTexts(const QString& label, const QString& hint, const QString& onText,
                  const QString& offText);
    void setOn(bool on);
    bool isOn() const;
    void setBusy(bool busy);
    ToggleSwitch* toggle() const { return m_switch; }
    QString chipText() const;

Q_SIGNALS:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshChip();
    SettingsLabel* m_label;
    ContextTooltip* m_tooltip;
    SettingsLabel* m_hint;
    StatusChip* m_chip;
    ToggleSwitch* m_switch;
    QString m_onText, m_offText;
};

// A card offering one icon preset: its badge above its label. Selected only
// when the icon in effect is this preset (a custom picture selects none).
class IconOptionCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit IconOptionCard(AppIconPreset preset, QWidget* parent = nullptr);
    AppIconPreset preset() const { return m_preset; }
    void setLabel(const QString& label);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconPreset m_preset;
    AppIconBadge* m_badge;
    bool m_selected = false;
};

}  // namespace velmora
