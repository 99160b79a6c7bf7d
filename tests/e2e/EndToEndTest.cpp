// SPDX-License-Identifier: MIT
#include "EndToEndTest.h"

#include "support/Files.h"

#include <QtTest>

// Takes a test from desktop session to running program and back. UseSession picks the display,
// Program builds a LumettaProcess on it with the test's HOME, and Start launches that process for
// the other helpers to drive. FSession only points into FSessions, while FHome and FLumetta are
// owned here until DropProgram. UseSession has to come before Program, which dereferences
// FSession.
void EndToEndTest::UseSession(const QString& desktop) {
    FSession = &FSessions.Session(desktop);
    QVERIFY2(FSession->Error().isEmpty(), qPrintable(FSession->Error()));
}

void EndToEndTest::StopSessions() {
    // The program keeps a reference to its session, so it must go first.
    DropProgram();
    FSession = nullptr;
    FSessions.Clear();
}

void EndToEndTest::NewHome() {
    DropProgram();
    FHome = std::make_unique<QTemporaryDir>();
    QVERIFY(FHome->isValid());
}

void EndToEndTest::DropProgram() {
    FProgramSetUp = false;
    // Its destructor kills a process still running, so this comes before the HOME it works in is
    // deleted.
    FLumetta.reset();
    FHome.reset();
}

LumettaProcess& EndToEndTest::Program() {
    if (!FHome) {
        FHome = std::make_unique<QTemporaryDir>();
    }
    if (!FProgramSetUp) {
        FLumetta = std::make_unique<LumettaProcess>(*FSession, FHome->path());
        FProgramSetUp = true;
    }
    return *FLumetta;
}

void EndToEndTest::Start(const QByteArray& hive, const QString& procFixture) {
    QVERIFY2(FSession, "no session: UseSession comes first");
    Program();
    // Uses up the set-up: the next Program or Start makes a new process, while this one stays in
    // FLumetta.
    FProgramSetUp = false;
    // With an empty hive, a second Start in the same HOME keeps the settings file already there.
    if (!hive.isEmpty()) {
        QVERIFY(WriteFileBytes(FLumetta->HivePath(), hive));
    }
    QVERIFY2(FLumetta->Start(procFixture), qPrintable(FLumetta->Seen()));
}

void EndToEndTest::CloseThroughMenu() {
    QVERIFY(FLumetta->ChooseMenuItem(TStripMenu::Close));
    ExpectExitCodeZero(*FLumetta);
}

void EndToEndTest::ExpectExitCodeZero(LumettaProcess& lumetta) const {
    QVERIFY2(lumetta.WaitForExit(), qPrintable(lumetta.Seen()));
    QCOMPARE(lumetta.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(lumetta.Process().exitCode(), 0);
}

QString EndToEndTest::Folder() const {
    return FHome->filePath(".config/lumetta");
}

QString EndToEndTest::HivePath() const {
    return Folder() + "/user.reg";
}

QByteArray EndToEndTest::ReadHive() const {
    return ReadFileBytes(HivePath());
}

void EndToEndTest::WriteHive(const QByteArray& text) const {
    QVERIFY(WriteFileBytes(HivePath(), text));
}

void EndToEndTest::Xdotool(const QStringList& arguments) const {
    FSession->Tool("xdotool", arguments);
}

void EndToEndTest::MoveMouse(QPoint to) const {
    Xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
}

QImage EndToEndTest::Strip() const {
    return FSession->Screenshot().copy(FLumetta->Rect());
}

QString EndToEndTest::ErrorBox(LumettaProcess* lumetta) const {
    return (lumetta ? lumetta : FLumetta.get())->WaitForWindow(QStringLiteral("Lumetta"));
}
