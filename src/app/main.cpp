#include "Startup.h"
#include "UMain.h"
#include "UOption.h"
#include "forms/Application.h"
#include "forms/linux/DisplayPlatform.h"

#include <QApplication>
#include <QIcon>
#include <csignal>
#include <unistd.h>

namespace {
// A system shutdown, a log-off or a plain kill ends the program at once, as a
// halt: the close handler does not run and nothing is saved.
void Halt(int) {
    _exit(0);
}

void InstallHaltOnShutdown() {
    struct sigaction action {};
    action.sa_handler = Halt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(signal, &action, nullptr);
    }
}
} // namespace

int main(int, char** argv) {
    InstallHaltOnShutdown();
    PreferX11Platform();
    PreferLeanEventLoop();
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
