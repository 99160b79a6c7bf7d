// SPDX-License-Identifier: MIT
#pragma once

#include "X11Session.h"
#include "support/WaitUntil.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

// The items of the strip's menu, in the menu's order.
enum class TStripMenu { Options, OnTop, Close };
inline constexpr int StripMenuItems = 3;

// Qt's own caption of the file chooser in the language the harness starts
// the program in: Qt's Japanese translation gives "Open" as "開く".
inline const QString ChooserCaption = QStringLiteral("開く");

// The real lumetta binary on an X11Session, with a HOME of its own and,
// optionally, in a private mount namespace: captured /proc/stat and
// /proc/meminfo bind-mounted over the real ones, and folders made read-only.
class LumettaProcess {
public:
    LumettaProcess(const X11Session& session, const QString& home);
    ~LumettaProcess();

    // An environment variable for the next Start, e.g. Qt's scale factor or
    // the locale (LANG is ja_JP.UTF-8 unless set here).
    void SetEnvironment(const QString& name, const QString& value) {
        FExtraEnvironment.insert(name, value);
    }
    // Another build of the program for the next Start, such as an installed
    // one, and the arguments it gets; the built binary without any by default.
    // Arguments reach only a start outside a mount namespace (no procFixture,
    // no read-only folders).
    void SetBinary(const QString& path, const QStringList& arguments = {}) {
        FBinary = path;
        FArguments = arguments;
    }
    QString Binary() const { return FBinary; }
    // Folders the next Start shows the program read-only, even to root: each
    // is bound over itself read-only in the program's mount namespace.
    void SetReadOnlyFolders(const QStringList& folders) { FReadOnlyFolders = folders; }
    // procFixture: a folder with stat and meminfo, or empty for the real /proc.
    // Parks the pointer first, then waits for the program's first window,
    // normally the strip, for as long as the program runs; false when it
    // ended first, with Seen saying how.
    bool Start(const QString& procFixture = QString());
    // Starts the program without waiting for any window: for starts that
    // show a box first, or never show the strip.
    bool Launch(const QString& procFixture = QString());
    // Whether fixture files can be mounted here; otherwise why not.
    static QString MountNamespaceProblem();
    // Runs a command in the program's mount namespace, e.g. umount to give a
    // read-only folder back; false when it fails.
    bool RunInMountNamespace(const QStringList& command) const;

    QString WindowId() const { return FWindowId; }
    QString Home() const { return FHome; }
    // The user's hive under this HOME.
    QString HivePath() const;
    // Finds the strip again after its window was made anew; false when none.
    bool FindStripAgain();
    // Waits until the strip is on the screen and takes it as the window, for
    // as long as the program runs.
    bool WaitForStrip();
    // Waits until the strip is where it settles once the window manager has
    // answered, and takes it as the window: outside the manager's care in a
    // window of its own where the manager overrules a borderless window
    // (X11Session::OverrulesBorderlessWindows), in the manager's elsewhere;
    // for as long as the program runs.
    bool WaitForSettledStrip();
    // The visible window of this name, once it is on the screen, waited for
    // as long as the program runs; empty when it ended first.
    QString WaitForWindow(const QString& name);
    // What the last of these waits saw when it gave up: the program's end,
    // with its exit code, or the windows it still had at the hang guard;
    // then its output.
    QString Seen() const { return FSeen; }
    // The program's end or its windows, and its output so far.
    QString Situation();
    // The process's visible popup menu, once it is there; empty when the
    // program ended first.
    QString MenuWindow();
    // Right-clicks the strip where it shows plain background; the menu's
    // window, or empty when none opened.
    QString OpenMenu();
    // Chooses the item at index of the open menu with the keyboard.
    void ChooseOpenMenuItem(int index);
    // Opens the strip's menu with a right click and chooses the item at
    // index with the keyboard, as a person would; false when no menu opened.
    bool ChooseMenuItem(int index);
    // The same with a left click on the item, of the menu's itemCount. The
    // keyboard's way lets the Return key's release reach whatever window the
    // item opens.
    bool ClickMenuItem(int index, int itemCount);
    // The same for the strip's menu items by name.
    bool ChooseMenuItem(TStripMenu item) { return ChooseMenuItem(static_cast<int>(item)); }
    void ChooseOpenMenuItem(TStripMenu item) { ChooseOpenMenuItem(static_cast<int>(item)); }
    bool ClickMenuItem(TStripMenu item) {
        return ClickMenuItem(static_cast<int>(item), StripMenuItems);
    }
    QRect Rect() const { return FSession.WindowRect(FWindowId); }
    QProcess& Process() { return FProcess; }
    QString Output() const;

    // Waits for the process to end; false on timeout, with Seen saying what
    // was there then.
    bool WaitForExit(int timeoutMs = HangGuardMs());
    void Terminate();

private:
    // Waits until ready or until the program ends, the hang guard at most;
    // false, with what was seen, when it was not ready.
    bool WaitWhileRunning(const std::function<bool()>& ready);

    const X11Session& FSession;
    QString FHome;
    QProcess FProcess;
    QString FWindowId;
    QString FOutput;
    QString FSeen;
    QProcessEnvironment FExtraEnvironment;
    QStringList FReadOnlyFolders;
    QString FBinary;
    QStringList FArguments;
};
