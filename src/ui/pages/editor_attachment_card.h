#pragma once

#include "kit/app_router.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

class EditorDraft;

// The editor's card of attachments: import photos, take a photo or record a
// video through the camera, record sound, and the photo/video grid and the
// audio tiles with removal and previews. It owns the page's sound recorder;
// a recording still running when the card goes away is stopped and its file
// deleted, since the draft it would belong to is dropped with the page.
class EditorAttachmentCard : public QWidget {
    Q_OBJECT
public:
    EditorAttachmentCard(EditorDraft* draft, const PageContext& context, QWidget* parent = nullptr);
    ~EditorAttachmentCard() override;

private:
    QPointer<EditorDraft> m_draft;
    PageContext m_context;
};

}  // namespace velmora
