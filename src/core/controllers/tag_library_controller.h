#pragma once

#include "core/container/state_holder.h"

#include <QPointer>
#include <QStringList>

namespace velmora {

class AppContainer;

// The tag library in library order; reloaded after saves and imports.
class TagLibraryController : public AsyncNotifier<QStringList> {
public:
    explicit TagLibraryController(AppContainer& container);

protected:
    QCoro::Task<QStringList> build() override;

private:
    QPointer<AppContainer> m_container;
};

}  // namespace velmora
