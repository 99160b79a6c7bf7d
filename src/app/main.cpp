#include "Startup.h"
#include "core/HaltOnShutdown.h"
#include "forms/Application.h"
#include "forms/WindowSystem.h"

#include <QApplication>
#include <QIcon>

int main(int, char** argv) {
    InstallHaltOnShutdown();
    PreferNativeWindowSystem();
    PreferLeanEventLoop();
    // The program takes no command line; Qt gets none either.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qtApplication(qtArgc, qtArgv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/artwork/icon.bmp")));
    TApplication application;

    if (StartUp()) {
        try {
            Application->Run();
        } catch (const Exception& error) {
            Application->ShowException(error);
        }
    }
    return 0;
}
