/*
 * Shows Qt file dialogs and hands back the chosen paths through coroutines. Each pick method
 * creates and configures a dialog, then passes it to runDialog, which opens it, suspends until it
 * finishes and disposes of it. Cancelling gives an empty list, or nullopt from pickDirectory.
 */
#include "kit/file_dialog_picker.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QWidget>

#include <qcoro/qcorosignal.h>

namespace velmora {
namespace {

// Null when none of the application's windows is active; the dialog then has no parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

// Runs a non-modal-blocking dialog and waits for its answer without a nested
// event loop.
QCoro::Task<QStringList> runDialog(QFileDialog* dialog) {
    // The dialog must outlive its closing, because selectedFiles() is read afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    QStringList files;
    if (result == QDialog::Accepted) files = dialog->selectedFiles();
    // Deferred, since this code may still be running inside the dialog's own finished signal.
    dialog->deleteLater();
    co_return files;
}

}  // namespace

QCoro::Task<QStringList> FileDialogPickerService::pickImageFiles() {
    auto* dialog = new QFileDialog(dialogParent());
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QStringLiteral(
        "Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif *.heic *.heif *.tif *.tiff)"));
    co_return co_await runDialog(dialog);
}

// Extensions come without a dot: "json" and "zip" make the filter "(*.json *.zip)". The list is
// taken by value, so it lives in the coroutine's frame.
QCoro::Task<QStringList> FileDialogPickerService::pickFileWithExtensions(QStringList extensions) {
    auto* dialog = new QFileDialog(dialogParent());
    dialog->setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    for (const auto& ext : extensions) patterns << QStringLiteral("*.") + ext;
    dialog->setNameFilter(QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' '))));
    co_return co_await runDialog(dialog);
}

QCoro::Task<std::optional<QString>> FileDialogPickerService::pickDirectory(QString dialogTitle) {
    auto* dialog = new QFileDialog(dialogParent(), dialogTitle);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    const QStringList chosen = co_await runDialog(dialog);
    // Checked before first(), which requires a non-empty list.
    if (chosen.isEmpty()) co_return std::nullopt;
    co_return QDir(chosen.first()).absolutePath();
}

}  // namespace velmora
