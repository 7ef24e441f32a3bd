#pragma once

#include <QWidget>

class QVBoxLayout;

namespace velmora {

class ActionButton;
class SettingsLabel;

// A modal form laid over an area (see overlayHostFor): title, the owner's
// fields, an error line, then Cancel and the submit action. Clicks outside do
// nothing, Escape cancels and Tab stays among its own controls. It finishes
// once, with or without a result; going away unfinished counts as cancelled.
class SettingsDialogFrame : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDialogFrame(QWidget* host);
    ~SettingsDialogFrame() override;

    void setTitle(const QString& title);
    QString title() const;
    void setActionLabels(const QString& cancel, const QString& submit);
    QVBoxLayout* fields() const { return m_fields; }
    // Plain text under the fields, in the error colour; empty hides it.
    void setError(const QString& error);
    QString error() const;
    // Both actions disabled, the submit action spinning.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    ActionButton* submitButton() const { return m_submit; }
    ActionButton* cancelButton() const { return m_cancel; }

    // What the submit action does.
    virtual void submit() = 0;
    // Closes the dialog; accepted tells whether it ends with a result.
    void finish(bool accepted);

Q_SIGNALS:
    void finished(bool accepted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void placeCard();
    QWidget* m_card;
    SettingsLabel* m_title;
    QVBoxLayout* m_fields;
    SettingsLabel* m_error;
    ActionButton* m_cancel;
    ActionButton* m_submit;
    bool m_busy = false;
    bool m_done = false;
};

}  // namespace velmora
