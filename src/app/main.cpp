// SPDX-License-Identifier: MIT
#include "CommandLine.h"
#include "Startup.h"
#include "core/HaltOnShutdown.h"
#include "forms/Application.h"
#include "forms/WindowSystem.h"

#include <QApplication>
#include <iostream>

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
} // namespace

int main(int argc, char** argv) {
    // The program's own options are answered before anything needs a display.
    const TCommandLine commandLine = ParseCommandLine(argc, argv);
    switch (commandLine.Action) {
    case TCommandLine::TAction::Help:
        return Print(HelpText());
    case TCommandLine::TAction::Version:
        return Print(VersionText());
    case TCommandLine::TAction::Usage:
        return Usage(commandLine.Problem);
    case TCommandLine::TAction::Run:
        break;
    }

    InstallHaltOnShutdown();
    PreferNativeWindowSystem();
    PreferLeanEventLoop();
    // Started with a desktop session, the program may come before the X
    // server takes clients: it waits for a while, then gives up.
    constexpr std::chrono::seconds DisplayPatience(10);
    if (const auto display =
            UnreachableDisplay(commandLine.Platform, commandLine.Display, DisplayPatience)) {
        std::cerr << (display->empty()
                          ? std::string("lumetta: no display: DISPLAY is not set\n")
                          : "lumetta: cannot open display " + *display + " (waited " +
                                std::to_string(DisplayPatience.count()) + " seconds)\n");
        return 1;
    }
    // Qt takes its own options out of argv; anything left is no option of
    // ours or of the platform in use.
    QApplication qtApplication(argc, argv);
    if (argc > 1) {
        return Usage(UnknownArgumentProblem(argv[1]));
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
