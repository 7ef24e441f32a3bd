#pragma once

#include "core/domain/diary_entry.h"
#include "kit/app_router.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <any>
#include <optional>

class QLabel;
class QScrollArea;

namespace velmora {

class ActionButton;
class DiaryShell;

// One trashed entry, read-only, with a header button that restores it and
// returns to the trash.
class TrashPreviewPage : public QWidget {
    Q_OBJECT
public:
    TrashPreviewPage(const PageContext& context, std::optional<DiaryEntry> entry,
                     QWidget* parent = nullptr);

    // The entry handed along with the route, if it is one.
    static std::optional<DiaryEntry> entryFromRouteExtra(const std::any& extra);

    DiaryShell* shell() const { return m_shell; }
    const std::optional<DiaryEntry>& entry() const { return m_entry; }
    ActionButton* restoreButton() const { return m_restoreButton; }
    bool isRestoring() const { return m_restoring; }

    QCoro::Task<void> restoreEntry();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildBody();
    void setRestoring(bool restoring);

    PageContext m_context;
    std::optional<DiaryEntry> m_entry;
    DiaryShell* m_shell;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_empty = nullptr;
    ActionButton* m_restoreButton = nullptr;
    bool m_restoring = false;
};

QWidget* createTrashPreviewPage(const PageContext& context);

}  // namespace velmora
