// SPDX-License-Identifier: MIT
#include "forms/linux/Ewmh.h"

#include <QGuiApplication>
#include <QObject>

namespace {
// The atoms of one connection; Qt keeps one connection for the application's
// life.
class TEwmhAtoms {
public:
    TEwmhAtoms() = default;
    TEwmhAtoms(const TEwmhAtoms&) = delete;
    TEwmhAtoms& operator=(const TEwmhAtoms&) = delete;
    ~TEwmhAtoms() { Forget(); }

    xcb_ewmh_connection_t* For(xcb_connection_t* connection) {
        if (connection != FConnection) {
            Forget();
            Intern(connection);
        }
        return FInterned ? &FAtoms : nullptr;
    }

    void Forget() {
        if (FInterned) {
            xcb_ewmh_connection_wipe(&FAtoms);
        }
        FInterned = false;
        FConnection = nullptr;
    }

private:
    void Intern(xcb_connection_t* connection) {
        FConnection = connection;
        FAtoms = {};
        // The replies are collected only once every request is on its way;
        // a failed batch frees what it made.
        xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection, &FAtoms);
        FInterned = cookies && xcb_ewmh_init_atoms_replies(&FAtoms, cookies, nullptr);
        // A later application may get a connection at the same address, to
        // another server.
        if (qGuiApp) {
            QObject::connect(qGuiApp, &QObject::destroyed, [this] { Forget(); });
        }
    }

    xcb_connection_t* FConnection = nullptr;
    xcb_ewmh_connection_t FAtoms{};
    bool FInterned = false;
};
} // namespace

xcb_ewmh_connection_t* Ewmh(xcb_connection_t* connection) {
    static TEwmhAtoms atoms;
    return atoms.For(connection);
}
