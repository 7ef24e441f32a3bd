// Empty stand-ins so the page can be assembled while its parts are built;
// each part's own file replaces its stand-in here.
#include "core/editor/editor_draft.h"
#include "ui/pages/editor_ai_section.h"

namespace velmora {

EditorAiSection::EditorAiSection(EditorDraft* draft, const PageContext& context, QWidget* parent)
    : QWidget(parent), m_draft(draft), m_context(context) {}
EditorAiSection::~EditorAiSection() = default;


}  // namespace velmora
