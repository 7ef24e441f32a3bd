#pragma once

#include "kit/app_glyphs.h"

#include <QAbstractButton>
#include <QMargins>

#include <functional>

class QTimer;

namespace velmora {

enum class ActionButtonVariant { filled, tinted, outline, plain };

// The rounded action button of every screen. It paints itself from the theme.
// With no action it is disabled; while loading a spinner replaces the icon and
// presses do nothing.
class ActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ActionButton(const QString& label = {}, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // A label that is asked for again when the language changes.
    void setLabelSource(std::function<QString()> source);
    QString label() const { return text(); }
    // An empty action disables the button.
    void setOnPressed(std::function<void()> action);
    bool hasAction() const { return bool(m_onPressed); }
    void setGlyph(AppGlyph glyph);
    AppGlyph glyph() const { return m_glyph; }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setVariant(ActionButtonVariant variant);
    ActionButtonVariant variant() const { return m_variant; }
    void setDanger(bool danger);
    bool isDanger() const { return m_danger; }
    void setExpand(bool expand);
    bool expands() const { return m_expand; }
    void setMinHeight(int height);
    void setPadding(const QMargins& padding);
    // Draws the button at half strength while loading too.
    void setDimWhileLoading(bool dim);

    // Whether a press would run the action now.
    bool isPressable() const { return m_onPressed && !m_loading; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshEnabled();
    std::function<QString()> m_labelSource;
    std::function<void()> m_onPressed;
    AppGlyph m_glyph = AppGlyph::none;
    bool m_loading = false;
    ActionButtonVariant m_variant = ActionButtonVariant::filled;
    bool m_danger = false;
    bool m_expand = false;
    bool m_dimWhileLoading = false;
    int m_minHeight = 46;
    QMargins m_padding{16, 12, 16, 12};
    QTimer* m_spin = nullptr;
    int m_spinStep = 0;
};

// Draws the small activity indicator the kit uses (twelve fading spokes).
void paintActivityIndicator(class QPainter& painter, const QRectF& box, const QColor& color,
                            int step);

}  // namespace velmora
