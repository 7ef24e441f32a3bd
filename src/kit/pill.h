#pragma once

#include "kit/app_glyphs.h"
#include "kit/kept_picture.h"

#include <QAbstractButton>
#include <QMargins>

#include <functional>

namespace velmora {

// A small fully rounded label that can act as a chip or button.
class Pill : public QAbstractButton {
    Q_OBJECT
public:
    explicit Pill(const QString& label = {}, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setGlyph(AppGlyph glyph);
    // Content before the label (for example an emoji); shown instead of the icon.
    void setLeading(const QString& leading);
    QString leading() const { return m_leading; }
    // The leading content's own pixel size (an emoji larger than the label);
    // 0 draws it in the label's font.
    void setLeadingPixelSize(int size);
    int leadingPixelSize() const { return m_leadingSize; }
    // With no action the pill is a plain label.
    void setOnPressed(std::function<void()> action);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setPadding(const QMargins& padding);
    // No outline and no fill: a quiet icon button.
    void setBorderless(bool borderless);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintPill(QPainter& p) const;
    // Everything the pill's look depends on besides its size.
    struct Look {
        // The theme, which changes only with its preset.
        quint64 theme = 0;
        QString text, leading;
        int leadingSize = 0;
        AppGlyph glyph = AppGlyph::none;
        bool selected = false, borderless = false, pressed = false, hovered = false,
             focused = false;
        QMargins padding;
        QFont font;
        // Every field: a field left out would leave a stale picture on screen.
        bool operator==(const Look&) const = default;
    };
    QFont labelFont() const;
    QFont leadingFont() const;
    std::function<void()> m_onPressed;
    AppGlyph m_glyph = AppGlyph::none;
    QString m_leading;
    int m_leadingSize = 0;
    bool m_selected = false;
    bool m_borderless = false;
    QMargins m_padding{12, 8, 12, 8};
    KeptPicture<Look> m_picture;
};

}  // namespace velmora
