#pragma once

#include <QAbstractButton>

namespace velmora {

// An on/off switch painted from the theme: a rounded track with a thumb that
// carries a check mark when on and a cross when off. Clicks only ask for a
// change (toggleRequested); the owner decides and calls setOn, so a switch
// whose change failed shows the stored value again.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }

    QSize sizeHint() const override { return {52, 32}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The value the user asked for.
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
};

}  // namespace velmora
