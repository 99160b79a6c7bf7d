// SPDX-License-Identifier: MIT
#include "AccessibilityBus.h"

#include "support/ToolRun.h"
#include "support/WaitUntil.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

namespace {
// Builds a private accessibility stack for a test and reads from it what a program exposes. The
// constructor checks the tools, starts a session bus, starts the launcher on that bus and switches
// accessibility on, each step relying on the one before. Read then runs a Python client to its
// end, while Listen leaves one running for Answer to collect from later. Both hand back JSON,
// which the free functions at the end search by role and name.
const QString Launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString Python = QStringLiteral("/usr/bin/python3");
} // namespace

// Failure is reported through FError, not an exception, so callers look at Error() before using
// the bus. The session is kept by reference and must outlive this object.
AccessibilityBus::AccessibilityBus(const X11Session& session) : FSession(session) {
    for (const QString& tool : {Launcher, Python, QStringLiteral("/usr/bin/dbus-send")}) {
        if (!QFile::exists(tool)) {
            FError = QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(tool);
            return;
        }
    }
    // A missing module or Atspi namespace raises an exception in Python, which shows here as a
    // non-zero exit code.
    if (RunTool(Python, {"-c", "import gi; gi.require_version('Atspi', '2.0')"}).ExitCode != 0) {
        FError = QStringLiteral("Python's Atspi binding is missing (scripts/setup installs "
                                "python3-pyatspi)");
        return;
    }
    FBus = std::make_unique<QProcess>();
    // Without --nofork the daemon would detach, and FBus could neither watch nor terminate it.
    FBus->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    WaitUntil(
        [&] {
            // The address may arrive in pieces, so they are gathered until the newline shows that
            // it is complete.
            FAddress += QString::fromUtf8(FBus->readAllStandardOutput());
            return FBus->state() == QProcess::NotRunning || FAddress.contains('\n');
        },
        HangGuardMs());
    FAddress = FAddress.trimmed();
    if (FAddress.isEmpty()) {
        FError = QStringLiteral("dbus-daemon did not start: %1")
                     .arg(QString::fromUtf8(FBus->readAllStandardError()));
        Stop();
        return;
    }
    // The launcher starts the accessibility bus at once; the registry comes
    // when the first client asks for it.
    FLauncher = std::make_unique<QProcess>();
    // This must come after FAddress is filled in, because ClientEnvironment passes it on to the
    // launcher.
    QProcessEnvironment env = ClientEnvironment();
    // The memory backend keeps the launcher away from the user's stored desktop settings.
    env.insert("GSETTINGS_BACKEND", "memory");
    FLauncher->setProcessEnvironment(env);
    FLauncher->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FLauncher->start(Launcher, {"--launch-immediately"});
    const QStringList hasLauncher{"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"};
    // The wait also ends when the launcher exits, so its state is tested again to tell that from
    // success.
    if (!WaitUntil(
            [&] {
                return FLauncher->state() == QProcess::NotRunning ||
                       Ask(hasLauncher, "boolean true");
            },
            HangGuardMs()) ||
        FLauncher->state() == QProcess::NotRunning) {
        FError = QStringLiteral("at-spi-bus-launcher did not come up on the session bus");
        Stop();
        return;
    }
    // What the desktop's accessibility switch sets; Qt reads it at start.
    if (!Ask({"--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
              "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true"},
             "method return")) {
        FError = QStringLiteral("cannot switch accessibility on");
        Stop();
    }
}

AccessibilityBus::~AccessibilityBus() {
    Stop();
}

void AccessibilityBus::Stop() {
    // The launcher takes the accessibility bus with it, and the registry
    // ends with its bus.
    for (auto* process : {FLauncher.get(), FBus.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }
    FLauncher.reset();
    FBus.reset();
}

QProcessEnvironment AccessibilityBus::ClientEnvironment() const {
    QProcessEnvironment env = FSession.Environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", FAddress);
    // Either variable, inherited from the outer session, could turn a toolkit's accessibility
    // bridge off or lead clients to another accessibility bus.
    env.remove("NO_AT_BRIDGE");
    env.remove("AT_SPI_BUS_ADDRESS");
    return env;
}

bool AccessibilityBus::Ask(const QStringList& dbusSendArguments, const QString& expected) const {
    const TToolRun run =
        RunTool("dbus-send", QStringList{"--session", "--print-reply"} + dbusSendArguments,
                ClientEnvironment(), 10000);
    // Exit code 0 only means that a reply came: NameHasOwner also succeeds with "boolean false",
    // so the text has to match too.
    return run.Exited(0) && run.Out.contains(expected);
}

namespace {
QJsonValue LastJson(const QByteArray& output) {
    const QList<QByteArray> lines = output.trimmed().split('\n');
    if (lines.isEmpty()) {
        return {};
    }
    // The brackets let a bare value through, as fromJson takes only an array or object at the top
    // level: true becomes [true], and first() gives true back. A line that isn't JSON gives null.
    const QJsonDocument document = QJsonDocument::fromJson("[" + lines.last() + "]");
    return document.isArray() ? document.array().first() : QJsonValue();
}
} // namespace

QJsonValue AccessibilityBus::Read(const QStringList& arguments) const {
    const TToolRun run =
        RunTool(Python, QStringList{ACCESSIBILITY_CLIENT} + arguments, ClientEnvironment(), 120000);
    // Error text is only logged; the result rests on standard output alone.
    if (!run.Err.isEmpty()) {
        qWarning("%s", qPrintable(run.Err));
    }
    return LastJson(run.Out.toUtf8());
}

std::unique_ptr<QProcess> AccessibilityBus::Listen(const QStringList& arguments) const {
    auto client = std::make_unique<QProcess>();
    client->setProcessEnvironment(ClientEnvironment());
    client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->start(Python, QStringList{ACCESSIBILITY_CLIENT} + arguments);
    QByteArray said;
    WaitUntil(
        [&] {
            // Peeking leaves the bytes in the buffer, so a partial "rea" is seen again whole on
            // the next try and no part of the answer is lost.
            said = client->peek(1024);
            return client->state() == QProcess::NotRunning || said.startsWith("ready\n");
        },
        HangGuardMs());
    if (said.startsWith("ready\n")) {
        client->readLine();
    }
    // The client is returned even if it ended or never became ready; the caller owns it.
    return client;
}

QJsonValue AccessibilityBus::Answer(QProcess& client, int timeoutMs) {
    // The outcome of the wait is not checked: after a timeout, whatever has been printed so far is
    // parsed.
    WaitUntil([&] { return client.state() == QProcess::NotRunning; }, timeoutMs);
    return LastJson(client.readAllStandardOutput());
}

namespace {
// The first element of tree, depth first, of this role whose name passes.
QJsonValue FindAccessibleWhere(const QJsonValue& tree, const QString& role,
                               const std::function<bool(const QString&)>& name) {
    const QJsonObject element = tree.toObject();
    // An element is tested before its children, so a matching parent wins over a match inside it.
    if (element.value("role").toString() == role && name(element.value("name").toString())) {
        return element;
    }
    for (const QJsonValue& child : element.value("children").toArray()) {
        const QJsonValue found = FindAccessibleWhere(child, role, name);
        // Null means no match in that branch, so the search goes on to the next sibling.
        if (!found.isNull()) {
            return found;
        }
    }
    return {};
}
} // namespace

QJsonValue FindAccessible(const QJsonValue& tree, const QString& role, const QString& name) {
    return FindAccessibleWhere(tree, role, [&](const QString& found) { return found == name; });
}

// The match is case-sensitive, and an empty start accepts any name.
QJsonValue FindAccessibleNamedFrom(const QJsonValue& tree, const QString& role,
                                   const QString& start) {
    return FindAccessibleWhere(tree, role,
                               [&](const QString& found) { return found.startsWith(start); });
}

bool HasState(const QJsonValue& element, const QString& state) {
    // A null element, or one without states, yields an empty array and so false.
    return element.toObject().value("states").toArray().contains(state);
}
