// SPDX-License-Identifier: MIT
#include "Startup.h"

#include "AccessibleBitmapLabel.h"
#include "AccessibleFigureBar.h"
#include "ProgramIcon.h"
#include "UMain.h"
#include "UOption.h"
#include "forms/AccessibleForm.h"
#include "forms/AccessibleLineEdit.h"
#include "forms/Application.h"

#include <QApplication>

bool StartUp() {
    UMain::Reg = std::make_unique<TRegistry>();
    UOption::Reg = std::make_unique<TRegistry>();
    // Each handler's settings writes reach the file together, once its step
    // is done (ReportingSettingsTrouble): one replace of the file per close.
    UMain::Reg->SetLazyWrite(true);
    UOption::Reg->SetLazyWrite(true);
    try {
        QApplication::setWindowIcon(ProgramIcon());
        InstallAccessibleForms();
        InstallAccessibleLineEdits();
        InstallAccessibleBitmapLabels();
        InstallAccessibleFigureBars();
        Application->CreateForm(FMain);
        Application->CreateForm(FOption);
    } catch (const Exception& error) {
        Application->ShowException(error);
        return false;
    }
    return true;
}
