// SPDX-License-Identifier: MIT
#pragma once

#include "forms/Application.h"
#include "forms/MessageBox.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// One box the program asked for; the fixture takes it instead of showing it.
struct TShownBox {
    TMessageBoxKind Kind;
    QString Caption;
    QString Text;
};

// The program set up as its entry point does, on Qt's offscreen platform:
// the application object, the two units' registry objects, a private
// XDG_CONFIG_HOME holding the given hive, the captured /proc files of
// fixtures/proc, then the monitor window FMain and the options dialog
// FOption. Everything is undone when the fixture goes, FMain and FOption
// become null again.
class TProgramFixture {
public:
    // hiveText: the user's hive in its REGEDIT4 text form; empty for no hive.
    // procFolder: the captured statistics the program reads.
    explicit TProgramFixture(const QByteArray& hiveText = {},
                             const QString& procFolder = QStringLiteral(LUMETTA_FIXTURES "/proc"));
    ~TProgramFixture();
    TProgramFixture(const TProgramFixture&) = delete;
    TProgramFixture& operator=(const TProgramFixture&) = delete;

    // Creates FMain, then FOption. False when an error ended start-up; the
    // entry point's report of it is then the last of Boxes.
    bool Start();

    QString HivePath() const;
    bool HiveExists() const;
    QByteArray HiveText() const;

    QList<TShownBox> Boxes;
    QStringList BoxTexts() const;

private:
    QTemporaryDir FConfigHome;
    QByteArray FOldConfigHome;
    bool FHadConfigHome = false;
    QString FOldProcFolder;
    TMessageBoxHook FOldHook;
    std::unique_ptr<TApplication> FApplication;
};

// A hive holding the settings key with the monitor window's first-start
// values and the given further lines, such as "\"UseSkin\"=dword:00000001".
QByteArray SettingsHive(const QByteArray& moreValues);

// A value line of REGEDIT4 text for a string, with its quotes escaped.
QByteArray StringValue(const QByteArray& name, const QString& value);
