#pragma once

#include <QLineEdit>

namespace velmora {

// The home page's search field: a rounded field with a magnifier, in the
// theme's colours. Escape, or the clear button shown while there is text,
// clears it; the text is always plain.
class HomeSearchField : public QLineEdit {
public:
    explicit HomeSearchField(QWidget* parent = nullptr);

    // Takes the current theme's colours and the current language's hint.
    void applyTheme();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QAction* m_clearAction = nullptr;
};

}  // namespace velmora
