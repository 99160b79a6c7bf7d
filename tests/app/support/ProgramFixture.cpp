// SPDX-License-Identifier: MIT
#include "ProgramFixture.h"

#include "Startup.h"
#include "UMain.h"
#include "UOption.h"
#include "stats/PerfStats.h"

#include <QDir>
#include <QFile>

// Puts process-wide state into a known condition for one test and gives it back afterwards: the
// config home, the statistics folder, the message box hook and the two registry objects. The
// constructor prepares all of it, Start then makes the forms, and the destructor undoes it. As
// that state is global, fixtures may nest but not overlap otherwise. The free functions at the end
// build hive text to pass in.
TProgramFixture::TProgramFixture(const QByteArray& hiveText, const QString& procFolder)
    : FOldConfigHome(qgetenv("XDG_CONFIG_HOME")),
      FHadConfigHome(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfigHome.path()));
    if (!hiveText.isEmpty()) {
        QDir().mkpath(QFileInfo(HivePath()).path());
        QFile hive(HivePath());
        if (!hive.open(QIODevice::WriteOnly) || hive.write(hiveText) != hiveText.size()) {
            qFatal("cannot write %s", qPrintable(HivePath()));
        }
    }
    FOldProcFolder = TPerfStats::SetProcessSourceFolder(procFolder);
    FOldHook = SetMessageBoxHook(
        [this](TMessageBoxKind kind, const QString& caption, const QString& text) {
            Boxes.append({kind, caption, text});
        });
    FApplication = std::make_unique<TApplication>();
    UMain::Reg = std::make_unique<TRegistry>();
    UOption::Reg = std::make_unique<TRegistry>();
}

TProgramFixture::~TProgramFixture() {
    // The application destroys the forms, the dialog first.
    FApplication.reset();
    // These globals do not own the forms, so they would dangle once the application is gone.
    FMain = nullptr;
    FOption = nullptr;
    UOption::Reg.reset();
    UMain::Reg.reset();
    SetMessageBoxHook(std::move(FOldHook));
    TPerfStats::SetProcessSourceFolder(FOldProcFolder);
    // qgetenv gives an empty array both for an unset and for an empty variable; the flag tells
    // them apart.
    if (FHadConfigHome) {
        qputenv("XDG_CONFIG_HOME", FOldConfigHome);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
}

bool TProgramFixture::Start() {
    return CreateForms();
}

QString TProgramFixture::HivePath() const {
    return FConfigHome.filePath(QStringLiteral("lumetta/user.reg"));
}

bool TProgramFixture::HiveExists() const {
    return QFile::exists(HivePath());
}

QByteArray TProgramFixture::HiveText() const {
    QFile hive(HivePath());
    return hive.open(QIODevice::ReadOnly) ? hive.readAll() : QByteArray();
}

QStringList TProgramFixture::BoxTexts() const {
    QStringList texts;
    for (const TShownBox& box : Boxes) {
        texts << box.Text;
    }
    return texts;
}

QByteArray SettingsHive(const QByteArray& moreValues) {
    // Left and Top are 320 (0x140), Interval is 1000 (0x3e8). Each line in moreValues must bring
    // its own line end.
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n"
           "\"FMain->Left\"=dword:00000140\n"
           "\"FMain->Top\"=dword:00000140\n"
           "\"Interval\"=dword:000003e8\n"
           "\"fsStayOnTop\"=dword:00000001\n" +
           moreValues + "\n";
}

QByteArray StringValue(const QByteArray& name, const QString& value) {
    QByteArray escaped = value.toUtf8();
    // Backslashes go first, or those added before quotes would be doubled too: a\b"c becomes
    // a\\b\"c.
    escaped.replace("\\", "\\\\").replace("\"", "\\\"");
    return "\"" + name + "\"=\"" + escaped + "\"\n";
}
