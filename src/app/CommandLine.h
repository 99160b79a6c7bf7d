// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// What the command line asks of the program. The program has two options of
// its own, --help and --version; Qt's own options (-display, -platform,
// -style and the rest) are left in argv for QApplication to take.
struct TCommandLine {
    enum class TAction { Run, Help, Version, Usage };

    TAction Action = TAction::Run;
    // What is wrong with the command line, for Usage.
    std::string Problem;
    // The values of Qt's -platform and -display options, when given.
    std::string Platform;
    std::string Display;
};

// Reads the arguments in order; the first that decides (--help, --version or
// a wrong one) ends the reading.
TCommandLine ParseCommandLine(int argc, const char* const* argv);

// The problem for an argument left in argv after QApplication took Qt's
// options; arguments that Qt takes only on other platforms stay there.
std::string UnknownArgumentProblem(const std::string& argument);

std::string HelpText();
std::string VersionText();
// The problem and a short usage, for the standard error.
std::string UsageText(const std::string& problem);
// The one line for a display that cannot be opened after waiting for it so
// many seconds; empty: none was named.
std::string DisplayProblemText(const std::string& display, long long waitedSeconds);
