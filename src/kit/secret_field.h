#pragma once

#include <QLineEdit>

class QAction;

namespace velmora {

// A one-line field for passcodes and keys: masked with "•" unless its eye
// button shows the text, no prediction, no history, marked as sensitive for
// input methods. Its text is never written anywhere by the kit.
class SecretField : public QLineEdit {
    Q_OBJECT
public:
    explicit SecretField(QWidget* parent = nullptr);

    void setRevealed(bool revealed);
    bool isRevealed() const { return m_revealed; }
    QAction* eyeAction() const { return m_eye; }

Q_SIGNALS:
    void revealedChanged(bool revealed);

private:
    void refreshEye();
    QAction* m_eye;
    bool m_revealed = false;
};

}  // namespace velmora
