// SPDX-License-Identifier: MIT
#pragma once

#include "X11Session.h"

#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// What a desktop session has while a screen reader runs: a session bus with
// at-spi2-core's accessibility bus and registry on it, accessibility switched
// on, and a small screen reader of our own (AccessibilityClient.py) that
// reads, through the registry, what the program shows it.
class AccessibilityBus {
public:
    explicit AccessibilityBus(const X11Session& session);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Empty when the buses are up; otherwise why they could not start.
    QString Error() const { return FError; }
    // The session bus, for the program's DBUS_SESSION_BUS_ADDRESS.
    QString Address() const { return FAddress; }

    // Runs the client to its end and returns the JSON it printed last;
    // null when it found nothing or failed.
    QJsonValue Read(const QStringList& arguments) const;
    // Starts the client and returns once it says "ready", listening; its
    // answer comes with Answer.
    std::unique_ptr<QProcess> Listen(const QStringList& arguments) const;
    static QJsonValue Answer(QProcess& client, int timeoutMs);

    // What a client of the buses finds in its environment: the session's,
    // with this session bus.
    QProcessEnvironment ClientEnvironment() const;

private:
    bool Ask(const QStringList& dbusSendArguments, const QString& expected) const;
    void Stop();

    const X11Session& FSession;
    QString FError;
    QString FAddress;
    std::unique_ptr<QProcess> FBus;
    std::unique_ptr<QProcess> FLauncher;
};

// The first element of tree, depth first, whose role and name are these;
// null when there is none.
QJsonValue FindAccessible(const QJsonValue& tree, const QString& role, const QString& name);
// The same for an element whose name starts so, as a figure's name starts
// with what it shows.
QJsonValue FindAccessibleNamedFrom(const QJsonValue& tree, const QString& role,
                                   const QString& start);
// Whether an element found so is in this state ("checked", "focused"...).
bool HasState(const QJsonValue& element, const QString& state);
