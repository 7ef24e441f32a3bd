/*
 * Builds a password field whose trailing action switches between masked and plain text. The action
 * and outside callers both go through setRevealed(), which changes the echo mode, then the icon,
 * and emits its signal last; a theme change renews the icon alone.
 */
#include "kit/secret_field.h"

#include "kit/app_glyphs.h"
#include "kit/theme_hub.h"

#include <QAction>

namespace velmora {

SecretField::SecretField(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText |
                        Qt::ImhNoAutoUppercase);
    m_eye = addAction(QIcon(), QLineEdit::TrailingPosition);
    // Needs m_eye, so it comes after addAction().
    refreshEye();
    connect(m_eye, &QAction::triggered, this, [this] { setRevealed(!m_revealed); });
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, &SecretField::refreshEye);
}

void SecretField::setRevealed(bool revealed) {
    // Setting the same state again emits no signal.
    if (m_revealed == revealed) return;
    m_revealed = revealed;
    setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    // The hints stay while the text is shown: it is no less secret.
    refreshEye();
    Q_EMIT revealedChanged(revealed);
}

void SecretField::refreshEye() {
    m_eye->setIcon(glyphIcon(m_revealed ? AppGlyph::eyeOff : AppGlyph::eye,
                             ThemeHub::current().textField.icon));
}

}  // namespace velmora
