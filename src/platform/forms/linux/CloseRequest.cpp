// SPDX-License-Identifier: MIT
#include "forms/CloseRequest.h"

#include "forms/linux/XcbEventWatch.h"

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <memory>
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
        if (!connection) {
            return false;
        }
        if (connection != FConnection) {
            InternAtoms(connection);
        }
        return FProtocols != XCB_ATOM_NONE && client.type == FProtocols &&
               client.data.data32[0] == FDeleteWindow;
    }

    // The two atoms are asked for only when a message comes to a blocked
    // window, which is seldom: a start that never meets a box never waits
    // for the server's answer. Qt has made them already, so they are only
    // looked up; both requests go out before the first answer is awaited.
    void InternAtoms(xcb_connection_t* connection) {
        FConnection = connection;
        constexpr std::array<std::string_view, 2> Names = {"WM_PROTOCOLS", "WM_DELETE_WINDOW"};
        std::array<xcb_intern_atom_cookie_t, 2> cookies{};
        for (std::size_t i = 0; i < Names.size(); ++i) {
            cookies[i] = xcb_intern_atom(connection, 1, static_cast<uint16_t>(Names[i].size()),
                                         Names[i].data());
        }
        std::array<xcb_atom_t, 2> atoms{};
        for (std::size_t i = 0; i < Names.size(); ++i) {
            const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
                xcb_intern_atom_reply(connection, cookies[i], nullptr), &std::free);
            atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        FProtocols = atoms[0];
        FDeleteWindow = atoms[1];
    }

    xcb_connection_t* FConnection = nullptr;
    xcb_atom_t FProtocols = XCB_ATOM_NONE;
    xcb_atom_t FDeleteWindow = XCB_ATOM_NONE;
};
} // namespace

std::unique_ptr<QObject> KeepBlockedCloseRequests() {
    return std::make_unique<TBlockedCloseWatch>();
}
