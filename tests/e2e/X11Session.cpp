// SPDX-License-Identifier: MIT
#include "X11Session.h"

#include "support/WaitUntil.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

QStringList X11Session::WindowManagers() {
    return {"openbox", "xfwm4", "metacity", "icewm"};
}

namespace {
// Each window manager as a person's session starts it, without a compositor
// where it has one of its own: screenshots read the root window.
QStringList ManagerCommand(const QString& desktop) {
    if (desktop == QLatin1String("xfwm4")) {
        return {"xfwm4", "--compositor=off"};
    }
    if (desktop == QLatin1String("metacity")) {
        return {"metacity", "--no-composite", "--sm-disable"};
    }
    return {desktop};
}
} // namespace

X11Session::X11Session(const QString& desktop) : FDesktop(desktop) {
    if (!IsWayland() && !WindowManagers().contains(desktop)) {
        FError = QStringLiteral("no such desktop: %1").arg(desktop);
        return;
    }
    QStringList tools{"xdotool", "xprop", "xwininfo", "import", "xclip", "dbus-daemon"};
    tools << (IsWayland() ? QStringList{"weston", "Xwayland"}
                          : QStringList{"Xvfb", ManagerCommand(desktop).first()});
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            FError = QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(tool);
            return;
        }
    }
    if (IsWayland()) {
        if (!StartWeston()) {
            Stop();
        }
        return;
    }
    // Several test programs run at once: each tries free display numbers of
    // its own until a server and a window manager of its own are up.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (StartOn(QRandomGenerator::global()->bounded(100, 1000))) {
            FError.clear();
            return;
        }
        Stop();
    }
}

QProcessEnvironment X11Session::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", FDisplay);
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    if (IsWayland()) {
        env.insert("WAYLAND_DISPLAY", FWaylandDisplay);
        env.insert("XDG_RUNTIME_DIR", FRuntimeDir->path());
    }
    return env;
}

bool X11Session::StartOn(int number) {
    if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
        FError = QStringLiteral("display :%1 is taken").arg(number);
        return false;
    }
    FDisplay = QStringLiteral(":%1").arg(number);
    FServer = std::make_unique<QProcess>();
    FServer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FServer->start("Xvfb",
                   {FDisplay, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-dpi", "96"});
    const bool serverUp = WaitUntil(
        [&] {
            return FServer->state() == QProcess::NotRunning ||
                   !Tool("xdpyinfo", {}, 5000).isEmpty();
        },
        30000);
    if (!serverUp || FServer->state() != QProcess::Running) {
        FError = QStringLiteral("Xvfb did not start on %1").arg(FDisplay);
        return false;
    }
    QProcessEnvironment env = Environment();
    // GNOME's settings come from their defaults, as a first login has them,
    // and no accessibility bus is started that would outlive the session.
    env.insert("GSETTINGS_BACKEND", "memory");
    env.insert("NO_AT_BRIDGE", "1");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    if (FDesktop == QLatin1String("xfwm4")) {
        // xfwm4 reads its settings through Xfconf, a service on the session
        // bus, and ends without one: a bus of its own, which takes the
        // service with it when it ends.
        FBus = std::make_unique<QProcess>();
        FBus->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QString address;
        WaitUntil(
            [&] {
                address += QString::fromUtf8(FBus->readAllStandardOutput());
                return FBus->state() == QProcess::NotRunning || address.contains('\n');
            },
            30000);
        if (!address.contains('\n')) {
            FError = QStringLiteral("dbus-daemon did not start: %1")
                         .arg(QString::fromUtf8(FBus->readAllStandardError()));
            return false;
        }
        env.insert("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
    }
    FWindowManager = std::make_unique<QProcess>();
    FWindowManager->setProcessEnvironment(env);
    const QStringList command = ManagerCommand(FDesktop);
    FWindowManager->start(command.first(), command.mid(1));
    return WaitForWindowManager(*FWindowManager, 30000);
}

bool X11Session::WaitForWindowManager(const QProcess& process, int timeoutMs) {
    const bool managerUp = WaitUntil(
        [&] {
            return process.state() == QProcess::NotRunning ||
                   Tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        },
        timeoutMs);
    if (!managerUp || process.state() != QProcess::Running) {
        FError =
            QStringLiteral("%1 did not start on %2: %3")
                .arg(FDesktop, FDisplay, QString::fromUtf8(FWindowManager->readAllStandardError()));
        return false;
    }
    return true;
}

bool X11Session::StartWeston() {
    // Weston picks the X display for XWayland itself, the lowest free one,
    // and says which in its log; XWayland starts when the first X client
    // connects.
    FRuntimeDir = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(FRuntimeDir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    FWaylandDisplay = QStringLiteral("wayland-lumetta");
    const QString log = FRuntimeDir->filePath("weston.log");
    FWindowManager = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", FRuntimeDir->path());
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    FWindowManager->setProcessEnvironment(env);
    FWindowManager->setProcessChannelMode(QProcess::MergedChannels);
    FWindowManager->start("weston", {"--backend=headless-backend.so", "--xwayland",
                                     "--socket=" + FWaylandDisplay, "--width=1024", "--height=768",
                                     "--idle-time=0", "--log=" + log});
    const QRegularExpression listening(R"(xserver listening on display (:\d+))");
    const bool up = WaitUntil(
        [&] {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly)) {
                FDisplay = listening.match(QString::fromUtf8(file.readAll())).captured(1);
            }
            return FWindowManager->state() == QProcess::NotRunning || !FDisplay.isEmpty();
        },
        30000);
    if (!up || FDisplay.isEmpty()) {
        QFile file(log);
        (void)file.open(QIODevice::ReadOnly);
        FError = QStringLiteral("weston did not start XWayland: %1")
                     .arg(QString::fromUtf8(file.readAll()));
        return false;
    }
    // The first X client starts XWayland; Weston's window manager is up once
    // it names itself on the root window.
    return WaitForWindowManager(*FWindowManager, 60000);
}

void X11Session::Stop() {
    for (auto* process : {FWindowManager.get(), FServer.get(), FBus.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }
    FWindowManager.reset();
    FServer.reset();
    FBus.reset();
    FRuntimeDir.reset();
}

X11Session::~X11Session() {
    Stop();
}

QString X11Session::Tool(const QString& program, const QStringList& arguments,
                         int timeoutMs) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        tool.kill();
        tool.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QImage X11Session::Screenshot(const QString& windowId) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start("import", {"-window", windowId, "png:-"});
    tool.waitForFinished(20000);
    QImage shot =
        QImage::fromData(tool.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    // Pixels as the server has them; the file's colour-space tag is no part of them.
    shot.setColorSpace(QColorSpace());
    return shot;
}

QRect X11Session::WindowRect(const QString& windowId) const {
    const QString info = Tool("xwininfo", {"-id", windowId});
    auto field = [&](const QString& name) {
        const QRegularExpression re(QRegularExpression::escape(name) + R"(:\s*(-?\d+))");
        return re.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

QRect X11Session::FrameRect(const QString& windowId) const {
    const QRect rect = WindowRect(windowId);
    const QString line = Property(windowId, "_NET_FRAME_EXTENTS");
    const QStringList extents = line.mid(line.indexOf('=') + 1).split(',', Qt::SkipEmptyParts);
    if (!line.contains('=') || extents.size() != 4) {
        return rect;
    }
    const int left = extents[0].trimmed().toInt();
    const int right = extents[1].trimmed().toInt();
    const int top = extents[2].trimmed().toInt();
    const int bottom = extents[3].trimmed().toInt();
    return rect.adjusted(-left, -top, right, bottom);
}

bool X11Session::StackedAbove(const QString& windowId, const QString& belowId) const {
    const QByteArray display = FDisplay.toLocal8Bit();
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(display.constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        return false;
    }
    using Tree = std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)>;
    auto query = [&](xcb_window_t window) {
        return Tree(xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), window),
                                         nullptr),
                    std::free);
    };
    // The child of the root that holds the window: its frame, or itself.
    auto topLevel = [&](xcb_window_t window) -> xcb_window_t {
        for (Tree tree = query(window); tree; tree = query(window)) {
            if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
                return window;
            }
            window = tree->parent;
        }
        return XCB_WINDOW_NONE;
    };
    const xcb_window_t upper = topLevel(windowId.toUInt(nullptr, 0));
    const xcb_window_t lower = topLevel(belowId.toUInt(nullptr, 0));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    const Tree tree = query(root);
    if (!tree || upper == XCB_WINDOW_NONE || lower == XCB_WINDOW_NONE) {
        return false;
    }
    // The root's children come bottom first.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const auto upperAt = std::find(children, children + count, upper);
    const auto lowerAt = std::find(children, children + count, lower);
    return upperAt != children + count && lowerAt != children + count && upperAt > lowerAt;
}

bool X11Session::WindowShown(const QString& windowId) const {
    return Tool("xwininfo", {"-id", windowId}).contains("Map State: IsViewable");
}

QString X11Session::ActiveWindow() const {
    return Tool("xdotool", {"getactivewindow"}).trimmed();
}

QString X11Session::ClipboardText() const {
    return Tool("xclip", {"-o", "-selection", "clipboard"});
}

QString X11Session::Property(const QString& windowId, const QString& name) const {
    return Tool("xprop", {"-id", windowId, name}).trimmed();
}

QStringList X11Session::NetWmState(const QString& windowId) const {
    const QString line = Property(windowId, "_NET_WM_STATE");
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) {
        return {};
    }
    QStringList atoms = line.mid(eq + 1).split(',', Qt::SkipEmptyParts);
    for (QString& atom : atoms) {
        atom = atom.trimmed();
    }
    return atoms;
}

QString X11Session::FindWindow(const QString& name, int timeoutMs) const {
    QString id;
    WaitUntil(
        [&] {
            // xdotool matches without regard to case ("lumetta" is the strip,
            // "Lumetta" an error box) and takes POSIX patterns, in which an
            // escaped blank matches nothing; so the pattern lets any character
            // stand for a sign, and each candidate's name is checked.
            QString pattern = name;
            for (QChar& c : pattern) {
                if (!c.isLetterOrNumber()) {
                    c = QLatin1Char('.');
                }
            }
            const QStringList candidates =
                Tool("xdotool", {"search", "--onlyvisible", "--name", "^" + pattern + "$"})
                    .split('\n', Qt::SkipEmptyParts);
            id.clear();
            for (const QString& candidate : candidates) {
                if (WindowName(candidate) == name) {
                    id = candidate;
                    break;
                }
            }
            return !id.isEmpty();
        },
        timeoutMs);
    return id;
}

QString X11Session::WindowName(const QString& windowId) const {
    // WM_NAME(UTF8_STRING) = "name"
    const QString line = Property(windowId, "WM_NAME");
    const qsizetype quote = line.indexOf(QLatin1String(" = \""));
    if (quote < 0 || !line.endsWith('"')) {
        return {};
    }
    return line.mid(quote + 4).chopped(1);
}

QStringList X11Session::VisibleWindowsOfPid(qint64 pid) const {
    return Tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

bool X11Session::RequestClose(const QStringList& windowIds) const {
    const QByteArray display = FDisplay.toLocal8Bit();
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(display.constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        return false;
    }
    auto atom = [&](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> reply(
            xcb_intern_atom_reply(
                connection.get(),
                xcb_intern_atom(connection.get(), 0, static_cast<uint16_t>(qstrlen(name)), name),
                nullptr),
            std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t closeWindow = atom("_NET_CLOSE_WINDOW");
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    if (closeWindow == XCB_ATOM_NONE || protocols == XCB_ATOM_NONE ||
        deleteWindow == XCB_ATOM_NONE) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    for (const QString& id : windowIds) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id.toUInt(nullptr, 0);
        if (IsWayland()) {
            // Weston's window manager takes no _NET_CLOSE_WINDOW; its close
            // button sends the window the request that any manager sends.
            message.type = protocols;
            message.data.data32[0] = deleteWindow;
            message.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(connection.get(), 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&message));
            continue;
        }
        message.type = closeWindow;
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2; // from a pager: a person's request
        xcb_send_event(connection.get(), 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    // A round trip before the connection goes: the server may drop requests
    // still unread when a client hangs up right after sending them.
    std::unique_ptr<xcb_get_input_focus_reply_t, void (*)(void*)> done(
        xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr),
        std::free);
    return done != nullptr;
}

void X11Session::ParkPointer() const {
    // XTEST input makes XWayland abort here, and Weston's headless backend
    // shows no pointer that could cover anything.
    if (!IsWayland()) {
        Tool("xdotool", {"mousemove", "1000", "750"});
    }
}

QString X11Session::FindWindowOfPid(qint64 pid, int timeoutMs) const {
    QString id;
    WaitUntil(
        [&] {
            id = Tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
                     .split('\n', Qt::SkipEmptyParts)
                     .value(0);
            return !id.isEmpty();
        },
        timeoutMs);
    return id;
}
