#pragma once

#include <QWidget>

#include <functional>

namespace velmora {

class ActionButton;
class ContextTooltip;
class Pill;

// The card above the trash list: the heading with its hint, the count of
// selected entries, and restore selected, select all or clear, and empty
// (the selected entries only). Its items wrap onto more lines on narrow widths.
class TrashToolbar : public QWidget {
    Q_OBJECT
public:
    struct State {
        int selected = 0;
        bool coversAll = false;
        bool restoring = false;
        bool deleting = false;
    };

    explicit TrashToolbar(QWidget* parent = nullptr);

    void setRestoreAction(std::function<void()> action) { m_restore = std::move(action); }
    void setToggleAllAction(std::function<void()> action) { m_toggleAll = std::move(action); }
    void setClearAction(std::function<void()> action) { m_clear = std::move(action); }
    void setState(const State& state);
    const State& state() const { return m_state; }

    ActionButton* restoreButton() const { return m_restoreButton; }
    ActionButton* toggleAllButton() const { return m_toggleAllButton; }
    ActionButton* clearButton() const { return m_clearButton; }
    Pill* countPill() const { return m_count; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {720, heightForWidth(720)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int place(int width, bool apply) const;
    void retranslate();
    void apply();

    State m_state;
    std::function<void()> m_restore;
    std::function<void()> m_toggleAll;
    std::function<void()> m_clear;
    class TrashHeading* m_heading;
    ContextTooltip* m_hint;
    Pill* m_count;
    ActionButton* m_restoreButton;
    ActionButton* m_toggleAllButton;
    ActionButton* m_clearButton;
};

}  // namespace velmora
