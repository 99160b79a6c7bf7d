#include "Startup.h"
#include "UMain.h"
#include "UOption.h"
#include "forms/Application.h"
#include "forms/SessionEnd.h"
#include "forms/linux/DisplayPlatform.h"

#include <QApplication>
#include <QIcon>

int main(int, char** argv) {
    HaltOnSignals();
    PreferX11Platform();
    // The program takes no command line; Qt gets none either.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qtApplication(qtArgc, qtArgv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/artwork/icon.bmp")));
    TApplication application;

    UMain::Reg = std::make_unique<TRegistry>();
    UOption::Reg = std::make_unique<TRegistry>();

    if (CreateForms()) {
        try {
            Application->Run();
        } catch (const Exception& error) {
            Application->ShowException(error);
        }
    }
    return 0;
}
