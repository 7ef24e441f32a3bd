// Empty stand-ins so the page can be assembled while its parts are built;
// each part's own file replaces its stand-in here.
#include "core/editor/editor_draft.h"
#include "ui/pages/editor_ai_section.h"
#include "ui/pages/editor_export.h"
#include "ui/pages/editor_locate_button.h"

namespace velmora {

EditorAiSection::EditorAiSection(EditorDraft* draft, const PageContext& context, QWidget* parent)
    : QWidget(parent), m_draft(draft), m_context(context) {}
EditorAiSection::~EditorAiSection() = default;

EditorLocateButton::EditorLocateButton(EditorDraft* draft, const PageContext& context,
                                       std::function<void(const QString&)> applyPlace,
                                       QWidget* parent)
    : QWidget(parent), m_draft(draft), m_context(context), m_applyPlace(std::move(applyPlace)) {}
EditorLocateButton::~EditorLocateButton() = default;

QCoro::Task<void> exportEditorDraft(QPointer<EditorDraft>, AppContainer*, QPointer<QWidget>) {
    co_return;
}

}  // namespace velmora
