#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace velmora {

class AppContainer;
class EditorDraft;

// Exports the draft as it stands, saved or not: asks for a folder, writes the
// entry there and reports the outcome on feedbackHost.
QCoro::Task<void> exportEditorDraft(QPointer<EditorDraft> draft, AppContainer* container,
                                    QPointer<QWidget> feedbackHost);

}  // namespace velmora
