// SPDX-License-Identifier: MIT
#include "X11Session.h"

#include "support/WaitUntil.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <grp.h>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

QStringList X11Session::WindowManagers() {
    return {"openbox", "xfwm4", "metacity",     "icewm", "kwin_x11",
            "mutter",  "i3",    "herbstluftwm", "bspwm", "fluxbox"};
}

QStringList X11Session::WaylandCompositors() {
    return {"weston", "mutter-wayland", "kwin_wayland", "sway"};
}

namespace {
// The environment that a session's first command writes into file, waited
// for while the compositor runs; empty when the compositor ended first.
QString SessionEnvironment(const QString& file, const QProcess& compositor) {
    QString environment;
    WaitUntil(
        [&] {
            QFile written(file);
            if (written.open(QIODevice::ReadOnly)) {
                environment = QString::fromUtf8(written.readAll());
            }
            return compositor.state() == QProcess::NotRunning || !environment.isEmpty();
        },
        HangGuardMs());
    return environment;
}

// One variable of such an environment, one NAME=value a line.
QString EnvironmentVariable(const QString& environment, const QString& name) {
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(name),
                                  QRegularExpression::MultilineOption);
    return line.match(environment).captured(1);
}

// Each window manager as a person's session starts it, without a compositor
// where it has one of its own: screenshots read the root window.
QStringList ManagerCommand(const QString& desktop) {
    if (desktop == QLatin1String("xfwm4")) {
        return {"xfwm4", "--compositor=off"};
    }
    if (desktop == QLatin1String("metacity")) {
        return {"metacity", "--no-composite", "--sm-disable"};
    }
    if (desktop == QLatin1String("kwin_x11")) {
        return {"kwin_x11", "--replace"};
    }
    if (desktop == QLatin1String("mutter")) {
        // mutter 43 is always a compositing manager on X11.
        return {"mutter", "--x11", "--replace", "--sm-disable"};
    }
    if (desktop == QLatin1String("fluxbox")) {
        // Debian's session script, which writes a first start's files.
        return {"startfluxbox"};
    }
    return {desktop};
}

using Connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;

// A connection of the harness's own to the display, with the cookie of the
// server's authority file where it has one (mutter's XWayland wants it).
Connection Connect(const QString& display, const QString& authorityFile) {
    const QByteArray name = display.toLocal8Bit();
    QFile file(authorityFile);
    if (authorityFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return Connection(xcb_connect(name.constData(), nullptr), xcb_disconnect);
    }
    // Entries of family, address, display number, protocol name and data,
    // each but the family a big-endian 16-bit length and that many bytes.
    const QByteArray bytes = file.readAll();
    qsizetype at = 0;
    auto field = [&]() -> std::optional<QByteArray> {
        if (at + 2 > bytes.size()) {
            return std::nullopt;
        }
        const int length = (static_cast<uchar>(bytes[at]) << 8) | static_cast<uchar>(bytes[at + 1]);
        at += 2;
        if (at + length > bytes.size()) {
            return std::nullopt;
        }
        at += length;
        return bytes.mid(at - length, length);
    };
    const QByteArray number = name.mid(name.indexOf(':') + 1).split('.').value(0);
    while (at + 2 <= bytes.size()) {
        at += 2; // the family
        const auto address = field();
        const auto entryNumber = field();
        auto protocol = field();
        auto data = field();
        if (!address || !entryNumber || !protocol || !data) {
            break;
        }
        if ((entryNumber->isEmpty() || *entryNumber == number) &&
            *protocol == "MIT-MAGIC-COOKIE-1") {
            xcb_auth_info_t auth{static_cast<int>(protocol->size()), protocol->data(),
                                 static_cast<int>(data->size()), data->data()};
            return Connection(
                xcb_connect_to_display_with_auth_info(name.constData(), &auth, nullptr),
                xcb_disconnect);
        }
    }
    return Connection(xcb_connect(name.constData(), nullptr), xcb_disconnect);
}

// The programs a desktop needs besides the tools.
QStringList DesktopPrograms(const QString& desktop) {
    if (desktop == QLatin1String("weston")) {
        return {"weston", "Xwayland"};
    }
    if (desktop == QLatin1String("mutter-wayland")) {
        return {"mutter", "Xwayland"};
    }
    if (desktop == QLatin1String("kwin_wayland")) {
        return {"kwin_wayland", "Xwayland"};
    }
    if (desktop == QLatin1String("sway")) {
        return {"sway", "Xwayland", "xhost", "grim"};
    }
    return {"Xvfb", ManagerCommand(desktop).first()};
}

// The user a session that refuses root runs as, when the tests run as root.
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

// Has the process run as that user when the tests run as root.
void RunAsSessionUser(QProcess& process) {
    if (::geteuid() == 0) {
        process.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0 || ::setuid(Nobody) != 0) {
                ::_exit(127);
            }
        });
    }
}

// The window managers that read their settings through a service on the
// session bus and end, or lose their settings, without one.
bool NeedsSessionBus(const QString& desktop) {
    return desktop == QLatin1String("xfwm4") || desktop == QLatin1String("mutter") ||
           desktop == QLatin1String("kwin_x11") || desktop == QLatin1String("mutter-wayland") ||
           desktop == QLatin1String("kwin_wayland");
}
} // namespace

int X11Session::FreeDisplayNumber() {
    for (;;) {
        const int number = QRandomGenerator::global()->bounded(100, 1000);
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) &&
            !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
            return number;
        }
    }
}

X11Session::X11Session(const QString& desktop, TScreen screen, int displayNumber)
    : FDesktop(desktop), FScreen(screen) {
    if (!IsWayland() && !WindowManagers().contains(desktop)) {
        FError = QStringLiteral("no such desktop: %1").arg(desktop);
        return;
    }
    QStringList tools{"xdotool", "xprop", "xwininfo", "import", "xclip", "dbus-daemon"};
    tools << DesktopPrograms(desktop);
    if (screen != TScreen::Fixed) {
        if (IsWayland()) {
            FError = QStringLiteral("a screen of our own is for X window managers only");
            return;
        }
        tools << "xrandr"
              << "xrdb";
        if (screen == TScreen::Resizable) {
            tools << "Xorg";
        }
    }
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            FError = QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(tool);
            return;
        }
    }
    if (IsWayland()) {
        const bool up = FDesktop == QLatin1String("weston") ? StartWeston()
                        : FDesktop == QLatin1String("sway") ? StartSway()
                                                            : StartWaylandSession();
        if (!up) {
            Stop();
        }
        return;
    }
    if (displayNumber != 0) {
        if (!StartOn(displayNumber)) {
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
    if (!FXAuthority.isEmpty()) {
        env.insert("XAUTHORITY", FXAuthority);
    }
    if (IsWayland()) {
        env.insert("WAYLAND_DISPLAY", FWaylandDisplay);
        env.insert("XDG_RUNTIME_DIR", FRuntimeDir->path());
    }
    return env;
}

bool X11Session::StartBus() {
    FBus = std::make_unique<QProcess>();
    FBus->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QString address;
    WaitUntil(
        [&] {
            address += QString::fromUtf8(FBus->readAllStandardOutput());
            return FBus->state() == QProcess::NotRunning || address.contains('\n');
        },
        HangGuardMs());
    if (!address.contains('\n')) {
        FError = QStringLiteral("dbus-daemon did not start: %1")
                     .arg(QString::fromUtf8(FBus->readAllStandardError()));
        return false;
    }
    FBusAddress = address.trimmed();
    return true;
}

bool X11Session::StartOn(int number) {
    if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
        FError = QStringLiteral("display :%1 is taken").arg(number);
        return false;
    }
    FDisplay = QStringLiteral(":%1").arg(number);
    if (!StartServer()) {
        return false;
    }
    QProcessEnvironment env = Environment();
    // GNOME's settings come from their defaults, as a first login has them,
    // and no accessibility bus is started that would outlive the session.
    env.insert("GSETTINGS_BACKEND", "memory");
    env.insert("NO_AT_BRIDGE", "1");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    if (NeedsSessionBus(FDesktop)) {
        // xfwm4 reads its settings through Xfconf, a service on the session
        // bus, and ends without one; KWin and mutter offer their own services
        // there. A bus of its own takes the services with it when it ends.
        if (!StartBus()) {
            return false;
        }
        env.insert("DBUS_SESSION_BUS_ADDRESS", FBusAddress);
    }
    if (FDesktop == QLatin1String("kwin_x11")) {
        // Without the compositor, as the other managers run: screenshots
        // read the root window.
        env.insert("KWIN_COMPOSE", "N");
    }
    if (!PrepareManagerHome(env)) {
        return false;
    }
    FWindowManager = std::make_unique<QProcess>();
    FWindowManager->setProcessEnvironment(env);
    const QStringList command = ManagerCommand(FDesktop);
    FWindowManager->start(command.first(), command.mid(1));
    return WaitForWindowManager(*FWindowManager, HangGuardMs());
}

bool X11Session::PrepareManagerHome(QProcessEnvironment& env) {
    if (!QStringList{"i3", "herbstluftwm", "bspwm", "fluxbox"}.contains(FDesktop)) {
        return true;
    }
    // These managers read their settings from the user's HOME, and i3 and
    // fluxbox write a first start's files there: a HOME of their own keeps
    // the tester's away, as a new user has none.
    FManagerHome = std::make_unique<QTemporaryDir>();
    env.insert("HOME", FManagerHome->path());
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_CONFIG_DIRS");
    auto write = [&](const QString& name, const QByteArray& text) {
        const QString path = FManagerHome->filePath(name);
        QFile file(path);
        if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
            file.write(text) != text.size()) {
            FError = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
        return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    if (FDesktop == QLatin1String("i3")) {
        // i3's own default configuration (its bar at the bottom), as a
        // user has it once i3's first-start wizard has written it; without
        // a file there the wizard would come up as a window of its own.
        QFile config("/etc/i3/config");
        if (!config.open(QIODevice::ReadOnly)) {
            FError = QStringLiteral("cannot read i3's default configuration /etc/i3/config");
            return false;
        }
        return write(".config/i3/config", config.readAll());
    }
    if (FDesktop == QLatin1String("bspwm")) {
        // bspwm starts nothing without a bspwmrc: the example that comes
        // with it, without its key daemon, which the tests do not need.
        return write(".config/bspwm/bspwmrc", "#! /bin/sh\n"
                                              "bspc monitor -d I II III IV V VI VII VIII IX X\n"
                                              "bspc config border_width         2\n"
                                              "bspc config window_gap          12\n"
                                              "bspc config split_ratio          0.52\n"
                                              "bspc config borderless_monocle   true\n"
                                              "bspc config gapless_monocle      true\n");
    }
    if (FDesktop == QLatin1String("fluxbox")) {
        // fluxbox's session script writes its first start's files; its
        // style's wallpaper, set through ImageMagick's display, fails on a
        // virtual screen with a box of its own that would take the focus.
        return write(".fluxbox/overlay", "background: none\n");
    }
    // herbstluftwm runs its default autostart from /etc/xdg.
    return true;
}

bool X11Session::StartServer() {
    FServer = std::make_unique<QProcess>();
    // A test that dies takes its server with it (see LumettaProcess).
    FServer->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QString program = QStringLiteral("Xvfb");
    if (FScreen != TScreen::Resizable) {
        const QString size =
            FScreen == TScreen::TwoMonitors ? QStringLiteral("2560x800x24") : "1024x768x24";
        // Without -noreset the server starts anew whenever its last client
        // leaves, as a client that only looks whether the server is up
        // does; a program started meanwhile (an autostart entry) then meets
        // a server in the middle of its reset.
        FServer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FServer->start(program, {FDisplay, "-screen", "0", size, "-noreset", "-nolisten", "tcp",
                                 "-dpi", "96"});
    } else {
        // The dummy driver shows the modes of its monitor; without input
        // devices of its own, as XTEST gives the tests theirs, and on no
        // virtual terminal.
        program = QStringLiteral("Xorg");
        FServerDir = std::make_unique<QTemporaryDir>();
        const QString config = FServerDir->filePath("xorg.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write("Section \"ServerFlags\"\n"
                       "  Option \"AutoAddDevices\" \"false\"\n"
                       "  Option \"AutoEnableDevices\" \"false\"\n"
                       "  Option \"DontVTSwitch\" \"true\"\n"
                       "EndSection\n"
                       "Section \"Device\"\n"
                       "  Identifier \"dummy\"\n"
                       "  Driver \"dummy\"\n"
                       "  VideoRam 16384\n"
                       "EndSection\n"
                       "Section \"Monitor\"\n"
                       "  Identifier \"monitor\"\n"
                       "  HorizSync 5.0 - 1000.0\n"
                       "  VertRefresh 5.0 - 200.0\n"
                       "  Modeline \"1024x768\" 18.71 1024 1056 1120 1152 768 786 789 807\n"
                       "  Modeline \"800x600\" 11.58 800 832 880 912 600 616 619 634\n"
                       "  Modeline \"640x480\" 7.43 640 672 704 736 480 492 495 509\n"
                       "EndSection\n"
                       "Section \"Screen\"\n"
                       "  Identifier \"screen\"\n"
                       "  Device \"dummy\"\n"
                       "  Monitor \"monitor\"\n"
                       "  DefaultDepth 24\n"
                       "  SubSection \"Display\"\n"
                       "    Depth 24\n"
                       "    Modes \"1024x768\" \"800x600\" \"640x480\"\n"
                       "    Virtual 1024 768\n"
                       "  EndSubSection\n"
                       "EndSection\n") < 0) {
            FError = QStringLiteral("cannot write %1").arg(config);
            return false;
        }
        file.close();
        FServer->setStandardOutputFile(QProcess::nullDevice());
        FServer->setStandardErrorFile(FServerDir->filePath("xorg.err"));
        FServer->start(program,
                       {FDisplay, "-config", config, "-logfile", FServerDir->filePath("xorg.log"),
                        "-noreset", "-nolisten", "tcp", "-dpi", "96", "-novtswitch", "-sharevts"});
    }
    const bool serverUp = WaitUntil(
        [&] {
            return FServer->state() == QProcess::NotRunning ||
                   !Tool("xdpyinfo", {}, 5000).isEmpty();
        },
        HangGuardMs());
    if (!serverUp || FServer->state() != QProcess::Running) {
        FError = QStringLiteral("%1 did not start on %2").arg(program, FDisplay);
        return false;
    }
    if (FScreen == TScreen::TwoMonitors) {
        // The first monitor takes the server's one output, the second none,
        // as Xvfb has only one; sizes in millimetres at 96 dots per inch.
        Tool("xrandr", {"--setmonitor", "left", "1280/339x800/212+0+0", "screen"});
        Tool("xrandr", {"--setmonitor", "right", "1280/339x800/212+1280+0", "none"});
        if (Tool("xrandr", {"--listmonitors"}).count(QLatin1String("1280/339x800/212")) != 2) {
            FError = QStringLiteral("xrandr did not split %1 into two monitors").arg(FDisplay);
            return false;
        }
    }
    return true;
}

bool X11Session::SetResources(const QString& resources) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    // Empty: the resources as a new server has them, none.
    tool.start("xrdb", resources.isEmpty() ? QStringList{"-remove"} : QStringList{"-merge", "-"});
    tool.write(resources.toUtf8());
    tool.closeWriteChannel();
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

bool X11Session::ResizeScreen(const QSize& size) const {
    const QString mode = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    Tool("xrandr", {"-s", mode});
    return WaitUntil([&] { return WindowRect("root").size() == size; }, 10000);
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
        HangGuardMs());
    if (!up || FDisplay.isEmpty()) {
        QFile file(log);
        (void)file.open(QIODevice::ReadOnly);
        FError = QStringLiteral("weston did not start XWayland: %1")
                     .arg(QString::fromUtf8(file.readAll()));
        return false;
    }
    // The first X client starts XWayland; Weston's window manager is up once
    // it names itself on the root window.
    return WaitForWindowManager(*FWindowManager, HangGuardMs());
}

bool X11Session::StartWaylandSession() {
    FRuntimeDir = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(FRuntimeDir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    FWaylandDisplay = QStringLiteral("wayland-lumetta");
    if (!StartBus()) {
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", FRuntimeDir->path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", FBusAddress);
    env.insert("GSETTINGS_BACKEND", "memory");
    env.insert("NO_AT_BRIDGE", "1");
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"}) {
        env.remove(name);
    }
    // Both compositors choose the X display for XWayland themselves and hand
    // it, with its authority file, to the session's first program: that
    // program writes them down for the harness and lasts as long as the
    // compositor.
    const QString sessionFile = FRuntimeDir->filePath("session.env");
    const QString session =
        QStringLiteral(
            "env > %1.new && mv %1.new %1; while kill -0 $PPID 2>/dev/null; do sleep 1; done")
            .arg(sessionFile);
    FWindowManager = std::make_unique<QProcess>();
    FWindowManager->setProcessChannelMode(QProcess::MergedChannels);
    if (FDesktop == QLatin1String("mutter-wayland")) {
        FWindowManager->setProcessEnvironment(env);
        FWindowManager->start("mutter",
                              {"--wayland", "--headless", "--virtual-monitor", "1024x768",
                               "--wayland-display=" + FWaylandDisplay, "--", "sh", "-c", session});
    } else {
        const QStringList arguments{"--virtual",
                                    "--xwayland",
                                    "--socket",
                                    FWaylandDisplay,
                                    "--width",
                                    "1024",
                                    "--height",
                                    "768",
                                    "--no-lockscreen",
                                    "--no-global-shortcuts",
                                    "--no-kactivities",
                                    "--exit-with-session",
                                    "sh -c '" + session + "'"};
        FWindowManager->setProcessEnvironment(env);
        FWindowManager->start("kwin_wayland", arguments);
        if (!FWindowManager->waitForStarted(10000)) {
            // kwin_wayland carries a file capability (cap_sys_resource, to
            // raise its own limits) that a container's bounding set may
            // lack, and then the kernel refuses to run it at all. Through
            // the dynamic loader it runs without; KWin then has to be told
            // that its own platform plugin is meant, as it checks its
            // program's name.
            env.insert("KWIN_FORCE_OWN_QPA", "1");
            FWindowManager->setProcessEnvironment(env);
            FWindowManager->start("/lib64/ld-linux-x86-64.so.2",
                                  QStringList{QStandardPaths::findExecutable("kwin_wayland")} +
                                      arguments);
        }
    }
    const QString sessionEnvironment = SessionEnvironment(sessionFile, *FWindowManager);
    FDisplay = EnvironmentVariable(sessionEnvironment, "DISPLAY");
    FXAuthority = EnvironmentVariable(sessionEnvironment, "XAUTHORITY");
    if (FDisplay.isEmpty()) {
        FError = QStringLiteral("%1 did not start XWayland: %2")
                     .arg(FDesktop, QString::fromUtf8(FWindowManager->readAll()));
        return false;
    }
    return WaitForWindowManager(*FWindowManager, HangGuardMs());
}

bool X11Session::StartSway() {
    // sway (1.7) refuses to run as root: a test run as root runs it as the
    // user nobody, with a runtime folder of that user's own. The root test
    // and the program reach its XWayland, which lets in only its own user,
    // once the session has let root in too.
    const bool asRoot = ::geteuid() == 0;
    FRuntimeDir = std::make_unique<QTemporaryDir>();
    const QString sessionFile = FRuntimeDir->filePath("session.env");
    const QString script = FRuntimeDir->filePath("session.sh");
    const QString config = FRuntimeDir->filePath("config");
    // sway's default configuration, as a new user has it, with XWayland,
    // the headless output at the size of the other sessions and the session
    // command. swaynag, sway's own box for a configuration error (the
    // default's wallpaper is not installed), would come up as a window.
    const QByteArray configText = "swaynag_command -\n"
                                  "include /etc/sway/config\n"
                                  "xwayland enable\n"
                                  "output * resolution 1024x768\n"
                                  "exec sh " +
                                  QFile::encodeName(script) + "\n";
    const QByteArray scriptText =
        QByteArray(asRoot ? "xhost +si:localuser:root >/dev/null || exit 1\n" : "") + "env > " +
        QFile::encodeName(sessionFile) + ".new && mv " + QFile::encodeName(sessionFile) + ".new " +
        QFile::encodeName(sessionFile) + "\n";
    for (const auto& [path, text] :
         {std::pair{config, configText}, std::pair{script, scriptText}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            FError = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    if (asRoot &&
        (::chown(QFile::encodeName(FRuntimeDir->path()).constData(), Nobody, NoGroup) != 0 ||
         ::chown(QFile::encodeName(config).constData(), Nobody, NoGroup) != 0 ||
         ::chown(QFile::encodeName(script).constData(), Nobody, NoGroup) != 0)) {
        FError = QStringLiteral("cannot give %1 to the user nobody").arg(FRuntimeDir->path());
        return false;
    }
    QFile::setPermissions(FRuntimeDir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The headless backend without input devices; lumetta's input comes
    // through XTEST. Without a GPU, wlroots draws with its software renderer.
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", FRuntimeDir->path());
    env.insert("XDG_RUNTIME_DIR", FRuntimeDir->path());
    env.insert("WLR_BACKENDS", "headless");
    env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    env.insert("WLR_RENDERER", "pixman");
    FWindowManager = std::make_unique<QProcess>();
    FWindowManager->setProcessEnvironment(env);
    FWindowManager->setProcessChannelMode(QProcess::MergedChannels);
    RunAsSessionUser(*FWindowManager);
    FWindowManager->start("sway", {"-c", config});
    const QString sessionEnvironment = SessionEnvironment(sessionFile, *FWindowManager);
    FDisplay = EnvironmentVariable(sessionEnvironment, "DISPLAY");
    FWaylandDisplay = EnvironmentVariable(sessionEnvironment, "WAYLAND_DISPLAY");
    if (FDisplay.isEmpty()) {
        FError = QStringLiteral("sway did not start XWayland: %1")
                     .arg(QString::fromUtf8(FWindowManager->readAll()));
        return false;
    }
    return WaitForWindowManager(*FWindowManager, HangGuardMs());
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
    FManagerHome.reset();
    FServerDir.reset();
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

QImage X11Session::ScreenAsShown() const {
    if (StacksAsTheXServer()) {
        return Screenshot();
    }
    // grim speaks to the compositor as its own user does.
    QProcess tool;
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("XDG_RUNTIME_DIR", FRuntimeDir->path());
    env.insert("WAYLAND_DISPLAY", FWaylandDisplay);
    tool.setProcessEnvironment(env);
    RunAsSessionUser(tool);
    tool.start("grim", {"-t", "ppm", "-"});
    tool.waitForFinished(20000);
    QImage shot =
        QImage::fromData(tool.readAllStandardOutput(), "PPM").convertToFormat(QImage::Format_RGB32);
    shot.setColorSpace(QColorSpace());
    return shot;
}

QRect X11Session::WindowRect(const QString& windowId) const {
    const QString info =
        Tool("xwininfo", windowId == QLatin1String("root") ? QStringList{"-root"}
                                                           : QStringList{"-id", windowId});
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

QRect X11Session::OuterRect(const QString& windowId) const {
    if (Property(windowId, "_NET_FRAME_EXTENTS").contains('=')) {
        return FrameRect(windowId);
    }
    const Connection connection = Connect(FDisplay, FXAuthority);
    if (xcb_connection_has_error(connection.get())) {
        return {};
    }
    xcb_window_t window = windowId.toUInt(nullptr, 0);
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)> tree(
            xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), window),
                                 nullptr),
            std::free);
        if (!tree) {
            return {};
        }
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
            break;
        }
        window = tree->parent;
    }
    std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)> geometry(
        xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), window),
                               nullptr),
        std::free);
    if (!geometry) {
        return {};
    }
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

bool X11Session::StackedAbove(const QString& windowId, const QString& belowId) const {
    const Connection connection = Connect(FDisplay, FXAuthority);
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

bool X11Session::Unmanaged(const QString& windowId) const {
    return Tool("xwininfo", {"-id", windowId}).contains("Override Redirect State: yes");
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
            // stand for a sign, and each candidate's name is checked. Its
            // search reads WM_NAME, which Qt (6.4) writes in the program's
            // locale, not necessarily installed (ja_JP.UTF-8 on a bare
            // system): a character beyond ASCII may come out there as other
            // bytes, or as several, so it stands for any run of them; the name
            // checked is the UTF-8 one.
            QString pattern;
            for (const QChar c : name) {
                if (c.unicode() > 0x7f) {
                    pattern += QLatin1String(".+");
                } else {
                    pattern += c.isLetterOrNumber() ? c : QLatin1Char('.');
                }
            }
            // Shown by the server's own word: xdotool's --onlyvisible missed
            // a shown window now and then.
            const QStringList candidates =
                Tool("xdotool", {"search", "--name", "^" + pattern + "$"})
                    .split('\n', Qt::SkipEmptyParts);
            id.clear();
            for (const QString& candidate : candidates) {
                if (WindowName(candidate) == name && WindowShown(candidate)) {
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
    // As UTF-8, where xprop would escape every character beyond ASCII; one
    // line, ended by a line feed.
    QString name = Tool("xdotool", {"getwindowname", windowId});
    if (name.endsWith('\n')) {
        name.chop(1);
    }
    return name;
}

QStringList X11Session::VisibleWindowsOfPid(qint64 pid) const {
    return Tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

bool X11Session::RequestClose(const QStringList& windowIds, TCloseRoute route) const {
    const Connection connection = Connect(FDisplay, FXAuthority);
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
        if (route == TCloseRoute::Direct || FDesktop == QLatin1String("weston") ||
            FDesktop == QLatin1String("sway")) {
            // Weston's and sway's window managers take no _NET_CLOSE_WINDOW;
            // a close button (sway's kill) sends the window the request that
            // any manager sends.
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
    // Weston's headless backend shows no pointer that could cover anything.
    // On two monitors, on the right-hand one, where the tests place the
    // strip: some window managers (xfwm4) keep a new window on the monitor
    // that has the pointer.
    if (FScreen == TScreen::TwoMonitors) {
        Tool("xdotool", {"mousemove", "2500", "750"});
    } else if (TakesSyntheticInput()) {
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
