// SPDX-License-Identifier: MIT
#include "SessionManager.h"

#include <QSocketNotifier>
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <algorithm>
#include <cstdlib>

// Runs the session manager's side of XSMP from Qt's event loop, with a socket notifier for each
// listening socket and each accepted connection. Accept stores a connection, Serve feeds its
// incoming data to libSM, and libSM calls back into SessionManagerCallbacks, which fills in the
// session, updates the counters and marks closed clients. FClients is the state they share, keyed
// by the ICE connection until a session exists. Saving and dying are only messages sent out; the
// answers arrive later through Serve.
struct SessionManager::Client {
    // Null from Accept until NewClient runs, so code that talks XSMP to a client tests it first.
    SmsConn Session = nullptr;
    IceConn Ice = nullptr;
    std::unique_ptr<QSocketNotifier> Notifier;
    // Set by CloseConnection during IceProcessMessages, read by Serve right after it.
    bool Closed = false;
};

// libSM calls back through plain functions; the manager is their data.
struct SessionManagerCallbacks {
    static Status NewClient(SmsConn session, SmPointer data, unsigned long* mask,
                            SmsCallbacks* callbacks, char**) {
        auto* manager = static_cast<SessionManager*>(data);
        for (const auto& client : manager->FClients) {
            // Accept stored the ICE connection before any message was read, so the entry to
            // complete is the one with this connection and no session yet.
            if (!client->Session && client->Ice == SmsGetIceConnection(session)) {
                client->Session = session;
            }
        }
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
                SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
                SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        callbacks->register_client = {RegisterClient, data};
        callbacks->interact_request = {InteractRequest, data};
        // InteractRequest queues nobody, so no other client waits for this one to finish.
        callbacks->interact_done = {[](SmsConn, SmPointer, Bool) {}, data};
        // A client's own wish for a save starts none; saves begin in SaveYourselfForShutdown.
        callbacks->save_yourself_request = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {},
                                            data};
        callbacks->save_yourself_phase2_request = {
            [](SmsConn s, SmPointer) { SmsSaveYourselfPhase2(s); }, data};
        callbacks->save_yourself_done = {SaveYourselfDone, data};
        callbacks->close_connection = {CloseConnection, data};
        // The array and its properties belong to the callback. Nothing is kept, which is why
        // get_properties below answers with a count of 0.
        callbacks->set_properties = {[](SmsConn, SmPointer, int count, SmProp** properties) {
                                         for (int i = 0; i < count; ++i) {
                                             SmFreeProperty(properties[i]);
                                         }
                                         std::free(properties);
                                     },
                                     data};
        callbacks->delete_properties = {[](SmsConn, SmPointer, int count, char** names) {
                                            for (int i = 0; i < count; ++i) {
                                                std::free(names[i]);
                                            }
                                            std::free(names);
                                        },
                                        data};
        callbacks->get_properties = {
            [](SmsConn s, SmPointer) { SmsReturnProperties(s, 0, nullptr); }, data};
        return 1;
    }

    static Status RegisterClient(SmsConn session, SmPointer data, char* previousId) {
        // Null for a client without an earlier session, which free accepts. Either way the client
        // gets a newly generated ID.
        std::free(previousId);
        char* id = SmsGenerateClientID(session);
        const Status status = SmsRegisterClientReply(session, id);
        std::free(id);
        ++static_cast<SessionManager*>(data)->FRegistered;
        return status;
    }

    static void InteractRequest(SmsConn session, SmPointer, int) { SmsInteract(session); }

    static void SaveYourselfDone(SmsConn, SmPointer data, Bool success) {
        auto* manager = static_cast<SessionManager*>(data);
        // Picks the counter, then increments it: three clients of which one fails add 2 to FSaved
        // and 1 to FFailedSaves. Later saves add to the same totals.
        ++(success ? manager->FSaved : manager->FFailedSaves);
    }

    // Inside libSM's processing of the connection: it goes only once that is over.
    static void CloseConnection(SmsConn session, SmPointer data, int count, char** reasons) {
        SmFreeReasons(count, reasons);
        for (const auto& client : static_cast<SessionManager*>(data)->FClients) {
            if (client->Session == session) {
                client->Closed = true;
            }
        }
    }
};

SessionManager::SessionManager() {
    // ICE's default handler for a broken connection ends the whole process.
    IceSetIOErrorHandler([](IceConn) {});
    char error[256] = {};
    // Any local client is let in without a cookie: the test's clients have
    // no ICE authority file, and nobody else knows the address.
    auto anyHost = [](char*) -> Bool { return 1; };
    // Hands this to NewClient as its data, so the manager must stay at one address.
    if (!SmsInitialize("lumetta-tests", "1.0", SessionManagerCallbacks::NewClient, this, anyHost,
                       sizeof error, error)) {
        FError = QStringLiteral("SmsInitialize: %1").arg(QString::fromLocal8Bit(error));
        return;
    }
    if (!IceListenForConnections(&FListenCount, &FListen, sizeof error, error)) {
        FError = QStringLiteral("IceListenForConnections: %1").arg(QString::fromLocal8Bit(error));
        return;
    }
    for (int i = 0; i < FListenCount; ++i) {
        // ICE checks a client twice: here for the connection itself, and through SmsInitialize's
        // procedure for the XSMP protocol on top of it.
        IceSetHostBasedAuthProc(FListen[i], anyHost);
        auto notifier = std::make_unique<QSocketNotifier>(IceGetListenConnectionNumber(FListen[i]),
                                                          QSocketNotifier::Read);
        connect(notifier.get(), &QSocketNotifier::activated, this, [this, i] { Accept(i); });
        FListenNotifiers.push_back(std::move(notifier));
    }
    // One string naming every listening socket, separated by commas; the caller frees it.
    char* address = IceComposeNetworkIdList(FListenCount, FListen);
    FAddress = QString::fromLocal8Bit(address);
    std::free(address);
}

SessionManager::~SessionManager() {
    for (const auto& client : FClients) {
        // The notifier goes before IceCloseConnection closes the descriptor it watches.
        client->Notifier.reset();
        if (client->Session) {
            SmsCleanUp(client->Session);
        }
        IceSetShutdownNegotiation(client->Ice, False);
        IceCloseConnection(client->Ice);
    }
    FListenNotifiers.clear();
    // Still null when the constructor stopped early with an error.
    if (FListen) {
        IceFreeListenObjs(FListenCount, FListen);
    }
}

// Success here means only an accepted socket; the ICE and XSMP handshakes follow in later calls of
// Serve.
void SessionManager::Accept(int listenIndex) {
    IceAcceptStatus status = IceAcceptFailure;
    IceConn connection = IceAcceptConnection(FListen[listenIndex], &status);
    if (!connection || status != IceAcceptSuccess) {
        return;
    }
    auto client = std::make_unique<Client>();
    client->Ice = connection;
    client->Notifier =
        std::make_unique<QSocketNotifier>(IceConnectionNumber(connection), QSocketNotifier::Read);
    // Captures the connection, not an index, because erasing from FClients shifts the later
    // entries.
    connect(client->Notifier.get(), &QSocketNotifier::activated, this,
            [this, connection] { Serve(connection); });
    FClients.push_back(std::move(client));
}

void SessionManager::Serve(IceConn connection) {
    const IceProcessMessagesStatus status = IceProcessMessages(connection, nullptr, nullptr);
    const auto client = std::find_if(FClients.begin(), FClients.end(),
                                     [connection](const auto& c) { return c->Ice == connection; });
    if (client == FClients.end() || (status != IceProcessMessagesIOError && !(*client)->Closed)) {
        return;
    }
    // The notifier whose signal this is goes once the signal is over.
    (*client)->Notifier->setEnabled(false);
    (*client)->Notifier.release()->deleteLater();
    // A connection can break before NewClient has given it a session.
    if ((*client)->Session) {
        SmsCleanUp((*client)->Session);
    }
    // Otherwise closing would first negotiate with the peer, which may be gone already.
    IceSetShutdownNegotiation(connection, False);
    IceCloseConnection(connection);
    // The notifier was released above, so this does not delete it in the middle of its signal.
    FClients.erase(client);
}

// Returns before any client has answered; callers run the event loop and watch SavedClients and
// FailedSaves. Connections still without a session are skipped.
void SessionManager::SaveYourselfForShutdown() {
    for (const auto& client : FClients) {
        if (client->Session) {
            SmsSaveYourself(client->Session, SmSaveBoth, True, SmInteractStyleAny, False);
        }
    }
}

// Entries stay in FClients until each client hangs up and Serve removes it.
void SessionManager::Die() {
    for (const auto& client : FClients) {
        if (client->Session) {
            SmsDie(client->Session);
        }
    }
}
