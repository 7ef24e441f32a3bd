#pragma once

#include "kit/app_router.h"

#include <QWidget>

#include <functional>

namespace velmora {

class DiaryShell;

// A themed stand-in for a screen that comes later: a card with the screen's
// title and its location, inside the shell (main screens) or a detail frame
// with a back button.
class PlaceholderCard : public QWidget {
    Q_OBJECT
public:
    using TitleSource = std::function<QString()>;
    PlaceholderCard(TitleSource title, const QString& detail, QWidget* parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retitle();
    TitleSource m_source;
    QString m_title;
    QString m_detail;
};

// The title is asked for again when the language changes.
DiaryShell* buildPlaceholderShellPage(const PageContext& context, PlaceholderCard::TitleSource title);
QWidget* buildPlaceholderDetailPage(const PageContext& context, PlaceholderCard::TitleSource title);

}  // namespace velmora
