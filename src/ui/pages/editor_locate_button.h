#pragma once

#include "kit/app_router.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QAbstractButton;
class QTimer;

namespace velmora {

class AppStrings;
class EditorDraft;
struct LocationLookupResult;

// The button at the end of the place field that fills in the current place.
// applyPlace puts the found name into the field (so it enters the field's
// undo history like any edit); failures are reported on the page.
class EditorLocateButton : public QWidget {
    Q_OBJECT
public:
    EditorLocateButton(EditorDraft* draft, const PageContext& context,
                       std::function<void(const QString&)> applyPlace, QWidget* parent = nullptr);
    ~EditorLocateButton() override;

    // What the button runs.
    void fillCurrentLocation();
    // The error text for a lookup that did not succeed.
    static QString locationFailureMessage(const AppStrings& strings,
                                          const LocationLookupResult& result);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> locate();
    void sync();

    QPointer<EditorDraft> m_draft;
    PageContext m_context;
    std::function<void(const QString&)> m_applyPlace;
    QAbstractButton* m_button;
    QTimer* m_spin;
    int m_spinStep = 0;
};

}  // namespace velmora
