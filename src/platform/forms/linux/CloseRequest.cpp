// SPDX-License-Identifier: MIT
#include "forms/CloseRequest.h"

#include "forms/linux/Ewmh.h"
#include "forms/linux/XcbEventWatch.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace {
// The window manager's close request is the WM_PROTOCOLS client message
// naming WM_DELETE_WINDOW (ICCCM 4.2.8.1), which Qt 6.4 turns into a close
// event of the window.
class TBlockedCloseWatch : public TXcbEventWatch {
public:
    TBlockedCloseWatch() : TXcbEventWatch(XCB_CLIENT_MESSAGE) {}

protected:
    void Seen(const xcb_generic_event_t& event) override {
        const auto& client = reinterpret_cast<const xcb_client_message_event_t&>(event);
        // Only a top-level widget with a native window of its own is found
        // by its id, as the program's forms are.
        auto* target = dynamic_cast<TCloseRequestTarget*>(QWidget::find(client.window));
        if (target && target->BlockedByModalWindow() && client.format == 32 &&
            IsCloseRequest(client)) {
            target->CloseRequestedWhileBlocked();
        }
    }

private:
    bool IsCloseRequest(const xcb_client_message_event_t& client) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        const xcb_ewmh_connection_t* ewmh = connection ? Ewmh(connection) : nullptr;
        if (!ewmh || client.type != ewmh->WM_PROTOCOLS) {
            return false;
        }
        // The watch lives within one application, and Qt keeps one
        // connection for the application's life.
        if (!FDeleteWindow) {
            FDeleteWindow = DeleteWindowAtom(connection);
        }
        return *FDeleteWindow != XCB_ATOM_NONE && client.data.data32[0] == *FDeleteWindow;
    }

    // WM_PROTOCOLS comes with the conventions' atoms that the program interns
    // at its start; the protocol's own atom is asked for only when a message
    // comes to a blocked window, which is seldom, so a start that never meets
    // a box never waits for it. Qt has made it already: it is only looked up.
    static xcb_atom_t DeleteWindowAtom(xcb_connection_t* connection) {
        constexpr std::string_view Name = "WM_DELETE_WINDOW";
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection,
                xcb_intern_atom(connection, 1, static_cast<uint16_t>(Name.size()), Name.data()),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::optional<xcb_atom_t> FDeleteWindow;
};
} // namespace

std::unique_ptr<QObject> KeepBlockedCloseRequests() {
    return std::make_unique<TBlockedCloseWatch>();
}
