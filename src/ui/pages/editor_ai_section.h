#pragma once

#include "kit/app_router.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

class EditorDraft;

// The AI analysis of the draft: header with the last analysis time, the
// analyse button, and the result blocks with the suggested tags. Shows and
// hides itself with the AI visibility setting.
class EditorAiSection : public QWidget {
    Q_OBJECT
public:
    EditorAiSection(EditorDraft* draft, const PageContext& context, QWidget* parent = nullptr);
    ~EditorAiSection() override;

private:
    QPointer<EditorDraft> m_draft;
    PageContext m_context;
};

}  // namespace velmora
