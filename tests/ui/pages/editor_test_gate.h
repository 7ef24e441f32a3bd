#pragma once

#include <QObject>

namespace velmora::test {

// Held fake calls wait for opened().
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

}  // namespace velmora::test
