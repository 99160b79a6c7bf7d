// SPDX-License-Identifier: MIT
#include "forms/SessionEnd.h"

#include "core/HaltOnShutdown.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
// The program itself never quits Qt's way (it ends its loop with an exit
// code), so a quit that reaches the application comes from the session.
class TSessionManagerWatch : public QObject {
public:
    TSessionManagerWatch() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            Halt();
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

std::unique_ptr<QObject> HaltOnSessionManagerEnd() {
    return std::make_unique<TSessionManagerWatch>();
}
