#pragma once

#include "core/domain/diary_entry.h"
#include "kit/app_router.h"
#include "ui/pages/trash_selection.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;

namespace velmora {

class DiaryShell;
class TrashToolbar;
class VirtualEntryList;

// The trash section: the trashed entries in the recycled list under a toolbar
// card, with selection, restore and permanent deletion of the selected entries,
// and a preview of each entry.
class TrashPage : public QWidget {
    Q_OBJECT
public:
    explicit TrashPage(const PageContext& context, QWidget* parent = nullptr);

    DiaryShell* shell() const { return m_shell; }
    VirtualEntryList* list() const { return m_list; }
    TrashToolbar* toolbar() const { return m_toolbar; }
    // The centred text of the loading failure or the empty trash.
    QLabel* message() const { return m_message; }
    const QList<DiaryEntry>& entries() const { return m_entries; }
    const TrashSelection& selection() const { return m_selection; }
    bool isRestoring() const { return m_restoring; }
    bool isDeleting() const { return m_deleting; }

    void setSelected(const DiaryEntry& entry, bool selected);
    // Clears a selection that covers every listed entry, else selects them all.
    void toggleAll();
    QCoro::Task<void> restoreEntries(QList<DiaryEntry> entries);
    QCoro::Task<void> confirmAndClearTrash(QList<DiaryEntry> entries);
    void openPreview(const DiaryEntry& entry);

protected:
    void changeEvent(QEvent* event) override;

private:
    bool isBusy() const { return m_restoring || m_deleting; }
    void refresh();
    void refreshVisualMedia();
    void refreshSelectionState();
    void styleMessage(bool error);
    void remeasure();

    PageContext m_context;
    DiaryShell* m_shell;
    QWidget* m_spinner;
    QLabel* m_message;
    VirtualEntryList* m_list;
    TrashToolbar* m_toolbar;
    QList<DiaryEntry> m_entries;
    TrashSelection m_selection;
    bool m_restoring = false;
    bool m_deleting = false;
    bool m_messageIsError = false;
};

QWidget* createTrashPage(const PageContext& context);

}  // namespace velmora
