#include "forms/SessionEnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <csignal>
#include <unistd.h>

namespace {
void HaltOnSignal(int) {
    Halt();
}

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

void Halt() {
    // No destructors, no exit handlers: nothing of the program's state is
    // written on the way out.
    _exit(0);
}

void HaltOnSignals() {
    struct sigaction action {};
    action.sa_handler = HaltOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(signal, &action, nullptr);
    }
}

std::unique_ptr<QObject> HaltOnSessionManagerEnd() {
    return std::make_unique<TSessionManagerWatch>();
}
