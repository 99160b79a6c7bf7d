// SPDX-License-Identifier: MIT
#pragma once

#include "ProgramTranslations.h"
#include "registry/HiveFile.h"
#include "support/ScopedApplication.h"
#include "support/TempConfigHome.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The program set up as its entry point sets it up, on Qt's offscreen
// platform: the application object, a private XDG_CONFIG_HOME holding the
// given hive, and the statistics read from a folder of captured /proc files.
// Start makes the rest as the entry point does. The boxes it shows are
// collected instead of blocking. Everything it changes comes back when it
// goes, and FMain and FOption become null again.
class TProgramFixture {
    // Made first and gone first: the application object with its boxes collected.
    std::optional<TScopedApplication> FApplication{std::in_place};

public:
    // hiveText: the user's hive in its REGEDIT4 text form; empty for no hive.
    // procFolder: the captured statistics the program reads.
    explicit TProgramFixture(const QByteArray& hiveText = {},
                             const QString& procFolder = DefaultProcFolder());
    ~TProgramFixture();
    TProgramFixture(const TProgramFixture&) = delete;
    TProgramFixture& operator=(const TProgramFixture&) = delete;

    // Captured statistics that read without fault.
    static QString DefaultProcFolder();

    // Start-up as the entry point does it: the two registry objects, then
    // FMain and FOption inside the guard that reports an escaping error.
    // False when an error ended start-up; the entry point's report of it is
    // then the last of Boxes.
    bool Start();

    // Speaks language (a translation's code, such as "en") from now on, as
    // the entry point does for a user whose language it is; Japanese until
    // then, whatever the test's locale.
    void SetLanguage(const QString& language);

    // The private config folder and the hive in it.
    const TTempConfigHome& Config() const { return FConfig; }

    QList<TShownBox>& Boxes = FApplication->Boxes;
    // The answer the questions collected get; No unless a test says Yes.
    bool& Yes = FApplication->Yes;
    // The texts of the boxes shown so far, full stop included.
    QStringList BoxTexts() const { return FApplication->BoxTexts(); }

private:
    TTempConfigHome FConfig;
    QString FOldProcFolder;
    THiveFile::TBeforeReplaceHook FOldReplaceHook;
    std::unique_ptr<TTranslations> FTranslations;
};
