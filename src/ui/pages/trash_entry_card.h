#pragma once

#include "ui/widgets/entry_list_preview.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

namespace velmora {

class ActionButton;
class Pill;

// The round tick of a trash card: a filled check-mark circle when selected,
// an empty circle otherwise.
class TrashSelectionMark : public QAbstractButton {
    Q_OBJECT
public:
    explicit TrashSelectionMark(QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
};

// One card of the trash list, in the home card's frame: the tick, the entry's
// summary with its mood and trash time, and the preview and restore buttons.
// The card asks the page what is selected and whether it is busy, so a card
// recycled for another entry shows that entry's state.
class TrashEntryCard : public DiaryCard {
    Q_OBJECT
public:
    struct Actions {
        std::function<bool(const QString& id)> isSelected;
        std::function<bool()> isBusy;
        std::function<void(const DiaryEntry& entry, bool selected)> select;
        std::function<void(const DiaryEntry& entry)> preview;
        std::function<void(const DiaryEntry& entry)> restore;
    };
    // At least this wide, wider when a label would not fit.
    static constexpr int buttonColumnWidth = 136;
    // Narrower cards put the two buttons in a row under the summary.
    static constexpr int stackedBelow = 560;

    TrashEntryCard(Actions actions, QWidget* parent = nullptr);

    void setEntry(const DiaryEntry& entry) override;
    // Reads the selection and the busy state again.
    void refreshState();
    bool isSelected() const;
    bool isStacked() const { return width() - 2 * padding < stackedBelow; }

    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildFooter();
    int previewWidth(int inner) const;
    int columnWidth() const;

    Actions m_actions;
    TrashSelectionMark* m_mark;
    ActionButton* m_previewButton;
    ActionButton* m_restoreButton;
    // Made once and refilled for each entry; the summary drops the trash-time
    // pill of an entry without one.
    QPointer<Pill> m_moodPill;
    QPointer<Pill> m_trashedPill;
};

}  // namespace velmora
