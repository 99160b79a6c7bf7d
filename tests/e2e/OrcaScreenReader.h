// SPDX-License-Identifier: MIT
#pragma once

#include "AccessibilityBus.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Orca, the screen reader, as a blind user runs it on a session with an
// accessibility bus: speaking through speech-dispatcher and espeak-ng (their
// sound goes to libao's null device), with mouse review on, and its own
// language English. What it says is read from its debug output, where each
// utterance is one "SPEECH OUTPUT" line.
class OrcaScreenReader {
public:
    explicit OrcaScreenReader(const AccessibilityBus& bus);
    ~OrcaScreenReader();
    OrcaScreenReader(const OrcaScreenReader&) = delete;
    OrcaScreenReader& operator=(const OrcaScreenReader&) = delete;

    // Empty once Orca has said that it is on; otherwise why it could not start.
    QString Error() const { return FError; }

    // Everything Orca has said so far, one utterance a line, as it sent it
    // to speech.
    QStringList Said() const;
    // A place in what Orca said: the utterances so far.
    qsizetype Mark() const { return Said().size(); }
    // Waits until Orca says something that matches after the mark and
    // returns it; empty after the timeout.
    QString Hear(const QRegularExpression& pattern, qsizetype mark, int timeoutMs = 20000) const;
    // What Orca said after the mark, for a failure's message.
    QString SaidSince(qsizetype mark) const;

private:
    void Stop();

    std::unique_ptr<QTemporaryDir> FHome;
    QString FDebugFile;
    std::unique_ptr<QProcess> FSpeech;
    std::unique_ptr<QProcess> FOrca;
    QString FError;
};
