// SPDX-License-Identifier: MIT
#include "support/ToolRun.h"

TToolRun RunTool(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment, int timeoutMs) {
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    // This is also false when the program could not be started, so that case too comes back as a
    // crash with code -1 and the error text.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return {QProcess::CrashExit, -1, {}, program + " did not finish: " + tool.errorString()};
    }
    return {tool.exitStatus(), tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}
