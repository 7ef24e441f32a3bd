#pragma once

#include "core/migration/diary_migration_service.h"
#include "kit/app_router.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;

namespace velmora {

class ActionButton;
class DiaryShell;
class MigrationCard;
class MigrationProgressView;

// Moves the whole diary in and out of this device: where the data lives, and
// one button each to export a migration package or import one. At most one of
// the two runs at a time. An import holds DataLayerLock (the window takes no
// input) until the data holders have been re-created and loaded again, then
// returns to the home page.
class MigrationPage : public QWidget {
    Q_OBJECT
public:
    explicit MigrationPage(const PageContext& context, QWidget* parent = nullptr);

    DiaryShell* shell() const { return m_shell; }
    ActionButton* exportButton() const { return m_exportButton; }
    ActionButton* importButton() const { return m_importButton; }
    QLabel* dataPathLabel() const { return m_dataPath; }
    MigrationProgressView* exportProgress() const { return m_exportProgress; }
    MigrationProgressView* importProgress() const { return m_importProgress; }
    bool isExporting() const { return m_exporting; }
    bool isImporting() const { return m_importing; }

    // What the buttons start.
    QCoro::Task<void> exportPackage();
    QCoro::Task<void> importPackage();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refreshButtons();
    void loadDataPath();
    void setExporting(bool exporting);
    void setImporting(bool importing);
    void showProgress(MigrationProgressView* view, const MigrationProgress& progress);

    PageContext m_context;
    DiaryShell* m_shell;
    MigrationCard* m_locationCard;
    MigrationCard* m_exportCard;
    MigrationCard* m_importCard;
    QLabel* m_dataPath;
    ActionButton* m_exportButton;
    ActionButton* m_importButton;
    MigrationProgressView* m_exportProgress;
    MigrationProgressView* m_importProgress;
    bool m_exporting = false;
    bool m_importing = false;
};

QWidget* createMigrationPage(const PageContext& context);

}  // namespace velmora
