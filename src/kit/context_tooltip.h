#pragma once

#include <QAbstractButton>

namespace velmora {

// A small info button that shows its help text at once, for 4 seconds. With a
// blank help text it shows nothing.
class ContextTooltip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ContextTooltip(const QString& helpText, QWidget* parent = nullptr, int iconSize = 18,
                            int padding = 4);

    QString helpText() const { return m_helpText; }
    void setHelpText(const QString& helpText);
    void showHelp();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyVisibility();
    QString m_helpText;
    int m_iconSize;
    int m_padding;
};

}  // namespace velmora
