#pragma once

#include "kit/app_glyphs.h"
#include "ui/pages/editor_layout.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

class QBoxLayout;
class QLabel;

namespace velmora {

class EditorDraft;
class Pill;

// A round icon action of the header: a spinner while its work runs, and at
// 42 % strength while it cannot be pressed.
class EditorHeaderAction : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal disabledOpacity = 0.42;

    EditorHeaderAction(AppGlyph glyph, bool danger, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override { return {46, 46}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppGlyph m_glyph;
    bool m_danger;
    bool m_busy = false;
    int m_step = 0;
    class QTimer* m_spin;
};

// The page's visible heading: new or edit chip, headline, creation time, the
// chips of the draft (mood, unsaved, attachments, tags) and the export and
// trash actions, beside the text from 760 px and under it below.
class EditorHeaderCard : public EditorCardFrame {
    Q_OBJECT
public:
    static constexpr int sideBySideFrom = 760;

    struct Actions {
        std::function<void()> exportDraft;
        std::function<void()> moveToTrash;
    };
    // moods gives the library the draft's mood resolves against.
    EditorHeaderCard(EditorDraft* draft, std::function<QList<struct DiaryMood>()> moods,
                     Actions actions, QWidget* parent = nullptr);

    // Takes the draft's state, in the current language and theme.
    void refresh();
    bool actionsBeside() const { return m_beside; }
    EditorHeaderAction* exportButton() const { return m_export; }
    EditorHeaderAction* trashButton() const { return m_trash; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeActions();

    QPointer<EditorDraft> m_draft;
    std::function<QList<DiaryMood>()> m_moods;
    Actions m_actions;
    bool m_beside = false;
    QBoxLayout* m_row;
    QWidget* m_text;
    QWidget* m_actionsBox;
    Pill* m_modeChip;
    QLabel* m_headline;
    QLabel* m_createdAt;
    WrapRow* m_chips;
    Pill* m_moodChip;
    Pill* m_unsavedChip;
    Pill* m_attachmentChip;
    Pill* m_tagChip;
    EditorHeaderAction* m_export;
    EditorHeaderAction* m_trash;
};

}  // namespace velmora
