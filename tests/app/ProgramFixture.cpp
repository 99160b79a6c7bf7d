// SPDX-License-Identifier: MIT
#include "ProgramFixture.h"

#include "Startup.h"
#include "UMain.h"
#include "UOption.h"
#include "stats/PerfStats.h"

// Swaps the process-wide statistics folder and replace hook for the test's own, keeping the old
// ones for the destructor to put back once the application is gone.
TProgramFixture::TProgramFixture(const QByteArray& hiveText, const QString& procFolder) {
    if (!hiveText.isEmpty() && !FConfig.WriteHive(hiveText)) {
        qFatal("cannot write %s", qPrintable(FConfig.HivePath()));
    }
    FOldProcFolder = TPerfStats::SetProcessSourceFolder(procFolder);
    FOldReplaceHook = THiveFile::SetBeforeReplaceHook({});
}

TProgramFixture::~TProgramFixture() {
    // The application destroys the forms, the dialog first.
    FApplication.reset();
    FMain = nullptr;
    FOption = nullptr;
    UOption::Reg.reset();
    UMain::Reg.reset();
    THiveFile::SetBeforeReplaceHook(std::move(FOldReplaceHook));
    // Only the folder comes back: the source reading it is a new one, without the earlier
    // baseline.
    TPerfStats::SetProcessSourceFolder(FOldProcFolder);
}

void TProgramFixture::SetLanguage(const QString& language) {
    // Assignment alone would install the new translations while the old ones still existed.
    FTranslations.reset();
    FTranslations = InstallProgramTranslations(QStringList{language});
}

QString TProgramFixture::DefaultProcFolder() {
    return QStringLiteral(LUMETTA_APP_FIXTURES "/proc");
}

bool TProgramFixture::Start() {
    return StartUp();
}
