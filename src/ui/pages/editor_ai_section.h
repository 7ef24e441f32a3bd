#pragma once

#include "kit/app_router.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace velmora {

class ActionButton;
class ContextTooltip;
class EditorDraft;
class WrapRow;
class Pill;

// The AI analysis of the draft: header with the last analysis time, the
// analyse button, and the result blocks with the suggested tags. Shows and
// hides itself with the AI visibility setting.
class EditorAiSection : public QWidget {
    Q_OBJECT
public:
    // From this width on the analyse button sits beside the header.
    static constexpr int wideFrom = 460;

    EditorAiSection(EditorDraft* draft, const PageContext& context, QWidget* parent = nullptr);
    ~EditorAiSection() override;

    // What the analyse button runs.
    void analyzeWithAi();
    // Whether the AI visibility setting lets the section show.
    bool isSectionShown() const { return m_sectionShown; }
    bool isButtonBesideHeader() const { return m_buttonBeside; }

    // The clock that stamps an accepted analysis.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> analyze();
    void observeSettings();
    void applyVisibility();
    void sync();
    void rebuildBody();
    void placeButton();
    void toggleExpanded();
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    QPointer<EditorDraft> m_draft;
    PageContext m_context;
    std::function<QDateTime()> m_clock;
    bool m_sectionShown = true;
    bool m_buttonBeside = true;
    bool m_emotionalShown = true;
    bool m_suggestionShown = true;
    QString m_bodyKey;

    QHBoxLayout* m_headerRow;
    QHBoxLayout* m_narrowRow;
    QLabel* m_title;
    ContextTooltip* m_info;
    QWidget* m_arrow;
    class EditorElidedText* m_analyzedAt;
    ActionButton* m_analyzeButton;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QList<Pill*> m_tagPills;
};

}  // namespace velmora
