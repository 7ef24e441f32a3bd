#pragma once

#include "kit/app_router.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmora {

class EditorDraft;

// The button at the end of the place field that fills in the current place.
// applyPlace puts the found name into the field (so it enters the field's
// undo history like any edit); failures are reported on the page.
class EditorLocateButton : public QWidget {
    Q_OBJECT
public:
    EditorLocateButton(EditorDraft* draft, const PageContext& context,
                       std::function<void(const QString&)> applyPlace, QWidget* parent = nullptr);
    ~EditorLocateButton() override;

private:
    QPointer<EditorDraft> m_draft;
    PageContext m_context;
    std::function<void(const QString&)> m_applyPlace;
};

}  // namespace velmora
