#pragma once

#include "ui/pages/editor_layout.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>

class QLabel;
class QLineEdit;

namespace velmora {

class ContextTooltip;
class EditorDraft;

// A selected tag: its text and a small close mark; a tap removes it.
class RemovableTagPill : public QAbstractButton {
    Q_OBJECT
public:
    RemovableTagPill(const QString& tag, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
};

// The tag card: heading with its help, the tag input (Return adds the tag),
// and the selected tags as removable pills or an empty-state panel.
class EditorTagCard : public EditorCardFrame {
    Q_OBJECT
public:
    EditorTagCard(EditorDraft* draft, QLineEdit* input, QWidget* parent = nullptr);
    // Takes the draft's tags, in the current language and theme.
    void refresh();
    QList<RemovableTagPill*> pills() const;

private:
    void submit();
    void rebuildPills();

    QPointer<EditorDraft> m_draft;
    QLineEdit* m_input;
    QLabel* m_title;
    ContextTooltip* m_help;
    QLabel* m_selectedLabel;
    WrapRow* m_pills;
    QWidget* m_empty;
    QLabel* m_emptyText;
    QStringList m_shownTags;
    bool m_built = false;
};

}  // namespace velmora
