#pragma once

#include "core/domain/diary_mood.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

namespace velmora {

class AppContainer;
class ActivitySpinner;
class WrapRow;

// One pill per mood in a wrapping row: the emoji, then the mood's label; the
// pill of the selected id is drawn selected. A tap hands the mood's id on.
class MoodSelector : public QWidget {
    Q_OBJECT
public:
    MoodSelector(QList<DiaryMood> moods, QString selectedId,
                 std::function<void(const QString&)> onSelected, QWidget* parent = nullptr);
    const QList<DiaryMood>& moods() const { return m_moods; }
    QString selectedId() const { return m_selectedId; }
    void setSelectedId(const QString& id);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    QList<DiaryMood> m_moods;
    QString m_selectedId;
    std::function<void(const QString&)> m_onSelected;
    WrapRow* m_row;
};

// Under the place field: a spinner while the mood library loads, its failure,
// or the selector over the library (the built-in moods when it is empty).
class EditorMoodArea : public QWidget {
    Q_OBJECT
public:
    EditorMoodArea(AppContainer* container, std::function<void(const QString&)> onSelected,
                   QWidget* parent = nullptr);
    // The mood to mark: the draft's mood as resolved against the library.
    void showSelection(const QString& resolvedId);
    // Rebuilds from the library's state (and in the current language).
    void refresh();
    MoodSelector* selector() const { return m_selector; }

private:
    AppContainer* m_container;
    std::function<void(const QString&)> m_onSelected;
    QString m_selectedId;
    ActivitySpinner* m_spinner;
    QLabel* m_failure;
    MoodSelector* m_selector = nullptr;
};

}  // namespace velmora
