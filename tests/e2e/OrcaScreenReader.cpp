// SPDX-License-Identifier: MIT
#include "OrcaScreenReader.h"

#include "support/Files.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpressionMatch>

namespace {
const QString Orca = QStringLiteral("/usr/bin/orca");
const QString SpeechDispatcher = QStringLiteral("/usr/bin/speech-dispatcher");
const QString Espeak = QStringLiteral("/usr/lib/speech-dispatcher-modules/sd_espeak-ng");
const QString Unshare = QStringLiteral("/usr/bin/unshare");

// Orca's settings: its defaults with mouse review on, as a user switches it
// on to hear what lies under the pointer.
const QByteArray OrcaSettings = R"({
  "general": {"enableMouseReview": true, "startingProfile": ["Default", "default"]},
  "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {},
                           "keybindings": {}}},
  "pronunciations": {}, "keybindings": {}
})";

// Orca runs this file of the user's at start. Its debug output is a file
// that Python writes in blocks, so that what Orca said last could stay in the
// block for good: each line goes out as it is written. Orca's own messages
// and what it sends to speech are all there at the level of information.
const QByteArray OrcaCustomizations = "import orca.debug\n"
                                      "orca.debug.debugLevel = orca.debug.LEVEL_INFO\n"
                                      "if orca.debug.debugFile:\n"
                                      "    orca.debug.debugFile.reconfigure(line_buffering=True)\n";

// speech-dispatcher with espeak-ng only, its sound through libao, which the
// user's ~/.libao sends to the null device: the machine needs no sound card.
const QByteArray SpeechSettings = "AudioOutputMethod \"libao\"\n"
                                  "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                                  "DefaultModule espeak-ng\n";

void StopProcess(std::unique_ptr<QProcess>& process) {
    if (process && process->state() != QProcess::NotRunning) {
        // Orca takes no notice of SIGTERM while it waits for events.
        process->kill();
        process->waitForFinished(10000);
    }
    process.reset();
}
} // namespace

OrcaScreenReader::OrcaScreenReader(const AccessibilityBus& bus) {
    for (const QString& tool : {Orca, SpeechDispatcher, Espeak, Unshare}) {
        if (!QFile::exists(tool)) {
            FError = QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(tool);
            return;
        }
    }
    FHome = std::make_unique<QTemporaryDir>();
    const QDir home(FHome->path());
    for (const char* folder : {"config/speech-dispatcher", "runtime", "data", "orca"}) {
        home.mkpath(folder);
    }
    QFile::setPermissions(home.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!WriteFileBytes(home.filePath("orca/user-settings.conf"), OrcaSettings) ||
        !WriteFileBytes(home.filePath("orca/orca-customizations.py"), OrcaCustomizations) ||
        !WriteFileBytes(home.filePath("config/speech-dispatcher/speechd.conf"), SpeechSettings) ||
        !WriteFileBytes(home.filePath(".libao"), "default_driver=null\n")) {
        FError = QStringLiteral("cannot write Orca's settings under %1").arg(home.path());
        return;
    }
    FDebugFile = home.filePath("orca-debug.out");

    QProcessEnvironment env = bus.ClientEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    env.insert("GSETTINGS_BACKEND", "memory");
    env.insert("LANG", "C.UTF-8");
    env.remove("LANGUAGE");
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");

    // The speech server runs for the whole test, in the foreground, where
    // Orca's speech client finds its socket.
    FSpeech = std::make_unique<QProcess>();
    FSpeech->setProcessEnvironment(env);
    FSpeech->setProcessChannelMode(QProcess::MergedChannels);
    FSpeech->start(SpeechDispatcher, {"--run-single", "--timeout", "0"});
    const QString socket = home.filePath("runtime/speech-dispatcher/speechd.sock");
    if (!WaitUntil(
            [&] { return FSpeech->state() == QProcess::NotRunning || QFile::exists(socket); },
            HangGuardMs()) ||
        FSpeech->state() == QProcess::NotRunning) {
        FError = QStringLiteral("speech-dispatcher did not start: %1")
                     .arg(QString::fromUtf8(FSpeech->readAll().right(2000)));
        Stop();
        return;
    }

    FOrca = std::make_unique<QProcess>();
    FOrca->setProcessEnvironment(env);
    FOrca->setProcessChannelMode(QProcess::MergedChannels);
    // Orca 43 refuses to start while any other process of the same user is
    // named orca (it asks pgrep), whatever its session: a user's own screen
    // reader, or another test's. In a process namespace of its own, with its
    // own /proc, it sees only itself; the namespace ends with it.
    FOrca->start(Unshare, {"--pid", "--fork", "--mount-proc", "--kill-child", Orca, "--debug-file",
                           FDebugFile, "--user-prefs", home.filePath("orca")});
    const QRegularExpression on(QStringLiteral("^Screen reader on\\.$"));
    if (Hear(on, 0, 60000).isEmpty()) {
        FError = QStringLiteral("Orca did not start: %1")
                     .arg(QString::fromUtf8(FOrca->readAll().right(2000)).trimmed());
        Stop();
    }
}

OrcaScreenReader::~OrcaScreenReader() {
    Stop();
}

void OrcaScreenReader::Stop() {
    StopProcess(FOrca);
    StopProcess(FSpeech);
}

QStringList OrcaScreenReader::Said() const {
    QFile file(FDebugFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // SPEECH OUTPUT: 'CPU usage 25 % label.'{'established': False}
    // SPEECH OUTPUT: 'tab ' {...}, and ...'[{...}] for a string of a list.
    static const QRegularExpression utterance(
        QStringLiteral("SPEECH OUTPUT: '(.*?)'(?= ?[\\[{]| voice=)"));
    QStringList said;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = utterance.match(QString::fromUtf8(line));
        if (match.hasMatch()) {
            said << match.captured(1);
        }
    }
    return said;
}

QString OrcaScreenReader::Hear(const QRegularExpression& pattern, qsizetype mark,
                               int timeoutMs) const {
    QString heard;
    WaitUntil(
        [&] {
            const QStringList said = Said();
            for (qsizetype i = mark; i < said.size(); ++i) {
                if (pattern.match(said.at(i)).hasMatch()) {
                    heard = said.at(i);
                    return true;
                }
            }
            return FOrca && FOrca->state() == QProcess::NotRunning;
        },
        timeoutMs);
    return heard;
}

QString OrcaScreenReader::SaidSince(qsizetype mark) const {
    return Said().mid(mark).join(QStringLiteral(" | "));
}
