#pragma once

#include <QPointer>
#include <QWidget>

namespace velmora {

// A see-through layer over a whole window that takes every click, wheel turn,
// key press and shortcut meant for what lies below, so the window looks as it
// is but can't be used. It keeps the keyboard focus while shown and hands it
// back to the widget that had it when it goes.
class InputBlockOverlay : public QWidget {
    Q_OBJECT
public:
    // Covers window (its top-level widget, whatever widget is given) and
    // follows its size.
    explicit InputBlockOverlay(QWidget* window);
    ~InputBlockOverlay() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QWidget> m_previousFocus;
};

}  // namespace velmora
