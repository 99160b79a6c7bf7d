// SPDX-License-Identifier: MIT
#pragma once

#include "DesktopSessions.h"
#include "LumettaProcess.h"
#include "X11Session.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// The base of every end-to-end test class: the desktop session, a HOME of
// the test's own and the program on it, with the steps every test takes.
// The helpers check with QVERIFY and the like; call them as
// CHECKED(Start(...)) so that a failed check leaves the test.
class EndToEndTest : public QObject {
protected:
    // Makes the session of this desktop the one the test uses, starting it
    // the first time it is asked for and keeping it until StopSessions.
    // A session that cannot start fails the test with the reason, which
    // scripts/setup mends by installing what is missing. Call it in
    // initTestCase, or in init for tests run under several desktops.
    void UseSession(const QString& desktop = QStringLiteral("openbox"));
    // Ends every session; for cleanupTestCase.
    void StopSessions();

    // A fresh HOME for the next program, and the program and HOME of the
    // last test gone; for init and cleanup.
    void NewHome();
    void DropProgram();

    // The program the next Start starts, made now on the session with the
    // HOME of this test, to be set up first (an environment variable, a
    // binary); each Start without it starts a program of its own.
    LumettaProcess& Program();
    // Starts the program on the session with the HOME of this test: hive,
    // when not empty, is the user's settings file (see
    // support/SettingsFile.h), procFixture a folder of captured /proc
    // files. Waits for the strip.
    void Start(const QByteArray& hive = {}, const QString& procFixture = {});
    // Ends the program with the menu's 閉じる, which stores the settings; it
    // must end with exit code 0.
    void CloseThroughMenu();
    // The program ends normally, with exit code 0.
    void ExpectExitCodeZero(LumettaProcess& lumetta) const;

    // The user's settings folder and file under the test's HOME.
    QString Folder() const;
    QString HivePath() const;
    QByteArray ReadHive() const;
    void WriteHive(const QByteArray& text) const;

    void Xdotool(const QStringList& arguments) const;
    void MoveMouse(QPoint to) const;
    // What shows of the strip on the screen.
    QImage Strip() const;
    // The message box of this program (the test's by default), once it is on
    // the screen: the application's title as caption; empty when the program
    // ended first.
    QString ErrorBox(LumettaProcess* lumetta = nullptr) const;

    DesktopSessions FSessions;
    X11Session* FSession = nullptr;
    std::unique_ptr<QTemporaryDir> FHome;
    std::unique_ptr<LumettaProcess> FLumetta;

private:
    // Whether FLumetta was made by Program and not started yet.
    bool FProgramSetUp = false;
};
