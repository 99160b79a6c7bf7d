// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// How a program run to its end went, with all it printed.
struct TToolRun {
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1;
    QString Out;
    QString Err;

    // Ended by itself with this exit code, not by a signal.
    bool Exited(int code) const { return Status == QProcess::NormalExit && ExitCode == code; }
};

// Runs a program to its end; one that takes longer than the timeout is
// killed and counts as crashed, with a note on the standard error.
TToolRun RunTool(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                 int timeoutMs = 600000);
