// SPDX-License-Identifier: MIT
#include "CommandLine.h"
#include "ProgramTranslations.h"
#include "Startup.h"
#include "core/HaltOnShutdown.h"
#include "forms/Application.h"
#include "forms/InstanceChannel.h"
#include "forms/WindowSystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <iostream>
#include <optional>

namespace {
// Prints to the standard output; a write that fails (a full disk, a closed
// pipe) is an error, not a success.
int Print(const std::string& text) {
    std::cout << text << std::flush;
    return std::cout ? 0 : 1;
}

int Usage(const std::string& problem) {
    std::cerr << UsageText(problem);
    return 2;
}

// The program's texts in the user's language, installed into the running
// application; a translation that cannot be loaded is said on the standard
// error, and the texts stay as they are written.
std::unique_ptr<TTranslations> UserTranslations() {
    try {
        return InstallProgramTranslations();
    } catch (const Exception& error) {
        std::cerr << "lumetta: " << error.what() << "\n";
        return nullptr;
    }
}

// What the program prints instead of showing its windows, in the user's
// language: translations need an application object, and this one needs no
// display.
class TTextOnlyApplication {
public:
    TTextOnlyApplication(int& argc, char** argv)
        : FApplication(argc, argv), FTranslations(UserTranslations()) {}

private:
    QCoreApplication FApplication;
    std::unique_ptr<TTranslations> FTranslations;
};
} // namespace

int main(int argc, char** argv) {
    // The program's own options are answered before anything needs a display.
    const TCommandLine commandLine = ParseCommandLine(argc, argv);
    std::optional<TTextOnlyApplication> texts;
    switch (commandLine.Action) {
    case TCommandLine::TAction::Help:
        texts.emplace(argc, argv);
        return Print(HelpText());
    case TCommandLine::TAction::Version:
        return Print(VersionText());
    case TCommandLine::TAction::Usage:
        // Read again, now that the problem can be said in the user's language.
        texts.emplace(argc, argv);
        return Usage(ParseCommandLine(argc, argv).Problem);
    case TCommandLine::TAction::Run:
        break;
    }

    InstallHaltOnShutdown();
    PreferNativeWindowSystem();
    PreferLeanEventLoop();
    // Started with a desktop session, the program may come before the X
    // server takes clients: it waits for a while, then gives up.
    constexpr std::chrono::seconds DisplayPatience(10);
    if (const auto missing =
            WaitForDisplay(commandLine.Platform, commandLine.Display, DisplayPatience)) {
        texts.emplace(argc, argv);
        std::cerr << DisplayProblemText(*missing, DisplayPatience.count());
        return 1;
    }
    // Qt takes its own options out of argv; anything left is no option of
    // ours or of the platform in use.
    QApplication qtApplication(argc, argv);
    const std::unique_ptr<TTranslations> translations = UserTranslations();
    if (argc > 1) {
        return Usage(UnknownArgumentProblem(argv[1]));
    }
    // One strip per user and display: starting the program again is the
    // keyboard's way to the strip, which has no taskbar entry for a window
    // switcher to list. This start then ends, without a window or a write.
    const TInstanceStart instance =
        StartInstance(commandLine.Display.empty() ? qEnvironmentVariable("DISPLAY")
                                                  : QString::fromStdString(commandLine.Display),
                      [] {
                          if (QWidget* strip = Application ? Application->MainForm() : nullptr;
                              strip && strip->isVisible()) {
                              strip->raise();
                              // Qt (6.4) sets the input focus itself on a
                              // window outside the manager's care; a managed
                              // one is activated as a person's request.
                              strip->activateWindow();
                              ActivateWindow(strip);
                          }
                      });
    if (instance.Running) {
        return 0;
    }
    if (!instance.Problem.isEmpty()) {
        std::cerr << "lumetta: " << instance.Problem.toStdString() << "\n";
    }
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
