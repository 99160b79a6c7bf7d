// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;
struct _SmsConn;
struct _IceConn;
struct _IceListenObj;

// A small X session manager speaking XSMP over ICE through libSM, in the
// test's own process: enough to end a session as a desktop's log-off does,
// by asking every client to save itself for a shutdown and then to die. It
// serves clients while the test's event loop runs (QTRY_ and qWait do).
// libSM keeps its state per process: one manager per test program.
class SessionManager : public QObject {
public:
    SessionManager();
    ~SessionManager() override;
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // Empty when it listens; otherwise why it could not.
    QString Error() const { return FError; }
    // The SESSION_MANAGER value that leads clients here.
    QString Address() const { return FAddress; }

    int RegisteredClients() const { return FRegistered; }
    // Replies to "save yourself": done with success, done without.
    int SavedClients() const { return FSaved; }
    int FailedSaves() const { return FFailedSaves; }

    // A log-off's first step: every client saves its state for a shutdown,
    // and may ask to interact with the user (which is granted at once).
    void SaveYourselfForShutdown();
    // Its last step: every client ends.
    void Die();

private:
    friend struct SessionManagerCallbacks;
    struct Client;
    void Accept(int listenIndex);
    void Serve(_IceConn* connection);

    QString FError;
    QString FAddress;
    int FListenCount = 0;
    _IceListenObj** FListen = nullptr;
    std::vector<std::unique_ptr<QSocketNotifier>> FListenNotifiers;
    std::vector<std::unique_ptr<Client>> FClients;
    int FRegistered = 0;
    int FSaved = 0;
    int FFailedSaves = 0;
};
