#pragma once

#include "core/domain/diary_entry.h"
#include "core/editor/editor_draft.h"
#include "kit/app_router.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace velmora {

class ActionButton;
class DiaryShell;
class EditorAiSection;
class EditorAttachmentCard;
class EditorContentEdit;
class EditorHeaderCard;
class EditorLayout;
class EditorLocateButton;
class EditorMoodArea;
class EditorTagCard;
class FieldHistory;

// The one screen on which an entry is written: a new draft, or the stored
// entry the route hands along. It edits that object and never loads by id.
// Leaving with unsaved work asks first, however the page is left: through the
// shell, by a close of the page, or by closing the window.
class EditorPage : public QWidget {
    Q_OBJECT
public:
    enum Field { titleField, contentField, locationField, tagField };

    EditorPage(const PageContext& context, std::optional<DiaryEntry> entry,
               QWidget* parent = nullptr);
    ~EditorPage() override;

    EditorDraft* draft() const { return m_draft; }
    DiaryShell* shell() const { return m_shell; }
    QLineEdit* titleEdit() const { return m_title; }
    EditorContentEdit* contentEdit() const { return m_content; }
    QLineEdit* locationEdit() const { return m_location; }
    QLineEdit* tagInput() const { return m_tagInput; }
    FieldHistory* history(Field field) const { return m_histories[field]; }
    EditorHeaderCard* header() const { return m_header; }
    ActionButton* saveButton() const { return m_saveButton; }
    EditorLayout* cardLayout() const { return m_layout; }
    EditorMoodArea* moodArea() const { return m_moodArea; }
    EditorTagCard* tagCard() const { return m_tagCard; }

    // True when the user may leave: nothing unsaved, the entry going to the
    // trash, or the user chose to leave without saving. A running save is
    // waited for first.
    QCoro::Task<bool> confirmLeave();
    // The guard the shell asks before it follows one of its destinations.
    QCoro::Task<bool> handleNavigationRequest(QString target);
    // The question before the page itself is closed.
    QCoro::Task<bool> confirmClose();

    void handleSaveShortcut();
    void handleUndoShortcut();
    QCoro::Task<void> save();
    QCoro::Task<void> confirmDelete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct LeaveQuestion;

    void buildFields();
    QWidget* buildWritingCard();
    QWidget* buildPlaceAndMoodCard();
    void refresh();
    void retranslate();
    QList<DiaryMood> moods() const;
    bool keepsThisPage(const QString& target) const;
    QCoro::Task<bool> askLeaveQuestion();
    QCoro::Task<bool> confirmWindowClose();
    QCoro::Task<void> deleteEntry();
    QCoro::Task<EditorDraft::WriteTarget> writeTargetOnceFree();
    void launchExport();

    PageContext m_context;
    QPointer<AppRouter> m_router;
    EditorDraft* m_draft;
    DiaryShell* m_shell;
    QLineEdit* m_title = nullptr;
    EditorContentEdit* m_content = nullptr;
    QLineEdit* m_location = nullptr;
    QLineEdit* m_tagInput = nullptr;
    std::array<FieldHistory*, 4> m_histories{};
    EditorHeaderCard* m_header = nullptr;
    ActionButton* m_saveButton = nullptr;
    EditorLayout* m_layout = nullptr;
    EditorMoodArea* m_moodArea = nullptr;
    EditorTagCard* m_tagCard = nullptr;
    EditorAttachmentCard* m_attachments = nullptr;
    EditorAiSection* m_ai = nullptr;
    EditorLocateButton* m_locate = nullptr;
    QLabel* m_writingTitle = nullptr;
    QLabel* m_placeTitle = nullptr;
    QLabel* m_moodLabel = nullptr;
    std::shared_ptr<LeaveQuestion> m_openQuestion;
    bool m_focusedOnce = false;
};

}  // namespace velmora
