// SPDX-License-Identifier: MIT
#include "LumettaProcess.h"

#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <csignal>
#include <sys/prctl.h>

LumettaProcess::LumettaProcess(const X11Session& session, const QString& home)
    : FSession(session), FHome(home), FBinary(QStringLiteral(LUMETTA_BINARY)) {}

LumettaProcess::~LumettaProcess() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

QString LumettaProcess::MountNamespaceProblem() {
    QProcess probe;
    probe.start("unshare", {"-m", "--propagation", "private", "sh", "-c",
                            "mount --bind /proc/stat /proc/stat"});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
        return QStringLiteral("cannot bind-mount over /proc in a private mount namespace "
                              "here (needs root or user namespaces): ") +
               QString::fromUtf8(probe.readAllStandardError()).trimmed();
    }
    return {};
}

bool LumettaProcess::Launch(const QString& procFixture) {
    FSession.ParkPointer();
    QProcessEnvironment env = FSession.Environment();
    env.insert("HOME", FHome);
    // A Japanese user's locale, whatever the test runner's: the program then
    // speaks as it was written. A test of another language sets its own.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        env.remove(name);
    }
    env.insert("LANG", "ja_JP.UTF-8");
    // On the Wayland session the program picks its platform itself.
    if (!FSession.IsWayland()) {
        env.insert("QT_QPA_PLATFORM", "xcb");
    }
    env.remove("XDG_CONFIG_HOME");
    env.remove("QT_SCALE_FACTOR");
    // The user's runtime folder, one for each HOME: starts with the same HOME
    // are the same user's on this display, and meet there (one strip per
    // user and display); tests of other HOMEs on the same display do not.
    const QString runtime = QDir(FHome).filePath(".runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);
    for (const QString& name : FExtraEnvironment.keys()) {
        env.insert(name, FExtraEnvironment.value(name));
    }
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FProcess.setWorkingDirectory(FHome);
    QObject::connect(&FProcess, &QProcess::readyRead,
                     [this] { FOutput += QString::fromUtf8(FProcess.readAll()); });
    // A test that dies (its watchdog's abort) takes the program with it: one
    // left behind would keep ctest's output open, and ctest waiting.
    FProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    if (procFixture.isEmpty() && FReadOnlyFolders.isEmpty()) {
        FProcess.start(FBinary, FArguments);
    } else {
        // The same process becomes lumetta, so its pid finds its window.
        FProcess.start("unshare",
                       QStringList{"-m", "--propagation", "private", "sh", "-c",
                                   R"(p="$1"; b="$2"; shift 2; )"
                                   R"(if [ -n "$p" ]; then )"
                                   R"(mount --bind "$p/stat" /proc/stat && )"
                                   R"(mount --bind "$p/meminfo" /proc/meminfo || exit 1; )"
                                   R"(fi; )"
                                   R"(for d in "$@"; do mount --bind "$d" "$d" && )"
                                   R"(mount -o remount,bind,ro "$d" || exit 1; done; )"
                                   R"(exec "$b")",
                                   "sh", procFixture, FBinary} +
                           FReadOnlyFolders);
    }
    if (!FProcess.waitForStarted(HangGuardMs())) {
        FSeen = QStringLiteral("lumetta did not start: %1").arg(FProcess.errorString());
        return false;
    }
    return true;
}

bool LumettaProcess::Start(const QString& procFixture) {
    if (!Launch(procFixture)) {
        return false;
    }
    return WaitWhileRunning([this] {
        FWindowId = FSession.VisibleWindowsOfPid(FProcess.processId()).value(0);
        return !FWindowId.isEmpty();
    });
}

bool LumettaProcess::WaitWhileRunning(const std::function<bool()>& ready) {
    bool isReady = false;
    WaitUntil(
        [&] {
            isReady = ready();
            return isReady || FProcess.state() == QProcess::NotRunning;
        },
        HangGuardMs());
    if (!isReady) {
        FSeen = Situation();
    }
    return isReady;
}

QString LumettaProcess::Situation() {
    FOutput += QString::fromUtf8(FProcess.readAll());
    QString seen;
    if (FProcess.state() == QProcess::NotRunning) {
        seen = FProcess.exitStatus() == QProcess::CrashExit
                   ? QStringLiteral("lumetta crashed: %1").arg(FProcess.errorString())
                   : QStringLiteral("lumetta ended with exit code %1").arg(FProcess.exitCode());
    } else {
        seen = QStringLiteral("lumetta still runs; its windows:");
        const QStringList ids =
            FSession.Tool("xdotool", {"search", "--pid", QString::number(FProcess.processId())})
                .split('\n', Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            const QRect rect = FSession.WindowRect(id);
            seen += QStringLiteral("\n  %1 \"%2\" %3x%4 at %5,%6, %7, state %8")
                        .arg(id, FSession.WindowName(id))
                        .arg(rect.width())
                        .arg(rect.height())
                        .arg(rect.x())
                        .arg(rect.y())
                        .arg(FSession.WindowShown(id) ? QStringLiteral("shown")
                                                      : QStringLiteral("not shown"),
                             FSession.NetWmState(id).join(' '));
        }
        if (ids.isEmpty()) {
            seen += QStringLiteral(" none");
        }
    }
    return seen + QStringLiteral("\nits output:\n") + FOutput;
}

bool LumettaProcess::FindStripAgain() {
    const QStringList ids =
        FSession.Tool("xdotool", {"search", "--pid", QString::number(FProcess.processId())})
            .split('\n', Qt::SkipEmptyParts);
    // Shown by the server's own word: xdotool's --onlyvisible missed the
    // strip now and then under herbstluftwm 0.9.5.
    for (const QString& id : ids) {
        if (FSession.WindowRect(id).size() == QSize(210, 18) && FSession.WindowShown(id)) {
            FWindowId = id;
            return true;
        }
    }
    return false;
}

bool LumettaProcess::WaitForSettledStrip() {
    const bool unmanaged = X11Session::OverrulesBorderlessWindows(FSession.Desktop());
    return WaitWhileRunning(
        [&] { return FindStripAgain() && FSession.Unmanaged(FWindowId) == unmanaged; });
}

QString LumettaProcess::HivePath() const {
    return FHome + "/.config/lumetta/user.reg";
}

QString LumettaProcess::Output() const {
    return FOutput;
}

bool LumettaProcess::WaitForExit(int timeoutMs) {
    if (!WaitUntil([this] { return FProcess.state() == QProcess::NotRunning; }, timeoutMs)) {
        FSeen = Situation();
        return false;
    }
    return true;
}

void LumettaProcess::Terminate() {
    FProcess.terminate();
}

bool LumettaProcess::RunInMountNamespace(const QStringList& command) const {
    QProcess tool;
    tool.start("nsenter",
               QStringList{"--target", QString::number(FProcess.processId()), "--mount", "--"} +
                   command);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

bool LumettaProcess::WaitForStrip() {
    return WaitWhileRunning([this] { return FindStripAgain(); });
}

QString LumettaProcess::WaitForWindow(const QString& name) {
    QString id;
    WaitWhileRunning([&] {
        id = FSession.FindWindow(name, 0);
        return !id.isEmpty();
    });
    return id;
}

QString LumettaProcess::MenuWindow() {
    QString menu;
    WaitWhileRunning([&] {
        for (const QString& id : FSession.VisibleWindowsOfPid(FProcess.processId())) {
            // A window of its own that the window manager leaves alone, and
            // not the hint that hovering shows.
            if (id != FWindowId && FSession.Unmanaged(id) &&
                !FSession.Property(id, "_NET_WM_WINDOW_TYPE").contains("TOOLTIP")) {
                menu = id;
            }
        }
        return !menu.isEmpty();
    });
    return menu;
}

QString LumettaProcess::OpenMenu() {
    // The right end of the strip is plain background, away from the labels'
    // hints.
    const QPoint at = Rect().topLeft() + QPoint(200, 9);
    FSession.Tool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
    FSession.Tool("xdotool", {"click", "3"});
    return MenuWindow();
}

bool LumettaProcess::ClickMenuItem(int index, int itemCount) {
    const QString menu = OpenMenu();
    if (menu.isEmpty()) {
        return false;
    }
    const QRect rect = FSession.WindowRect(menu);
    const QPoint at(rect.left() + rect.width() / 2,
                    rect.top() + rect.height() * (2 * index + 1) / (2 * itemCount));
    FSession.Tool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
    FSession.Tool("xdotool", {"click", "1"});
    return true;
}

void LumettaProcess::ChooseOpenMenuItem(int index) {
    QStringList keys{"key", "--delay", "50"};
    for (int i = 0; i <= index; ++i) {
        keys << "Down";
    }
    keys << "Return";
    FSession.Tool("xdotool", keys);
}

bool LumettaProcess::ChooseMenuItem(int index) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString menu = OpenMenu();
        if (menu.isEmpty()) {
            return false;
        }
        ChooseOpenMenuItem(index);
        // Keys that come before the menu has taken the keyboard are lost (a
        // loaded machine): as a person would, close it and open it again.
        if (WaitUntil([&] { return !FSession.WindowShown(menu); }, Patience(5000))) {
            return true;
        }
        FSession.Tool("xdotool", {"key", "Escape"});
        WaitUntil([&] { return !FSession.WindowShown(menu); }, Patience(5000));
    }
    return false;
}
