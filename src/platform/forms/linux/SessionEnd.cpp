// SPDX-License-Identifier: MIT
#include "forms/SessionEnd.h"

#include "core/HaltOnShutdown.h"
#include "forms/linux/XcbEventWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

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

// The exit code of a program whose display is lost: Qt (6.4) ends with 1 when
// its X connection breaks.
constexpr int LostDisplayExitCode = 1;

// Qt selects the structure events of each of its windows, so the X server
// tells of a window's destruction, by whomever. Qt destroys windows too (a
// change of the on-top state makes the native window anew, and with Qt 6.4
// the widget's own id was seen to still name the old one when the server
// told of it): by then Qt's window holds its new native window, so a window
// that one of Qt's windows still holds was destroyed by someone else.
class TWindowLossWatch : public TXcbEventWatch {
public:
    TWindowLossWatch() : TXcbEventWatch(XCB_DESTROY_NOTIFY) {}

protected:
    void Seen(const xcb_generic_event_t& event) override {
        const xcb_window_t window =
            reinterpret_cast<const xcb_destroy_notify_event_t*>(&event)->window;
        for (QWindow* mine : QGuiApplication::topLevelWindows()) {
            // Only a window whose native window is made: asking any other
            // for its id would make one.
            if (mine->handle() && mine->winId() == window) {
                const QByteArray line =
                    QCoreApplication::translate("SessionEnd",
                                                "%1: the window was destroyed by another program; "
                                                "ending without saving the settings\n")
                        .arg(QCoreApplication::applicationName())
                        .toLocal8Bit();
                std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
                std::fflush(stderr);
                // As a halt: the forms cannot be closed, and nothing is saved.
                ::_exit(LostDisplayExitCode);
            }
        }
    }
};
} // namespace

std::unique_ptr<QObject> HaltOnSessionManagerEnd() {
    return std::make_unique<TSessionManagerWatch>();
}

std::unique_ptr<QObject> EndOnWindowDestroyed() {
    return std::make_unique<TWindowLossWatch>();
}
