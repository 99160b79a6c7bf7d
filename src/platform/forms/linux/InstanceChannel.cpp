// SPDX-License-Identifier: MIT
#include "forms/InstanceChannel.h"

#include "core/linux/FileDescriptor.h"

#include <QDir>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A folder fit for the socket: a real folder (no link), the user's own, and
// closed to everyone else, so that no other user can put a socket there.
bool PrivateFolder(const QByteArray& path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// The folder the instances of this user meet in; empty, with problem set,
// when there is none fit for it.
QByteArray MeetingFolder(QString& problem) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && PrivateFolder(runtime)) {
        return runtime;
    }
    const QByteArray own =
        QFile::encodeName(QDir::tempPath()) + "/lumetta-" + QByteArray::number(::geteuid());
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST) {
        problem = QStringLiteral("cannot make %1: %2")
                      .arg(QFile::decodeName(own), QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (!PrivateFolder(own)) {
        problem =
            QStringLiteral("%1 is not a folder of this user's alone").arg(QFile::decodeName(own));
        return {};
    }
    return own;
}

bool SocketAddress(const QByteArray& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

TFileDescriptor NewSocket() {
    return TFileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

// Whether an instance listens at the socket; it takes the connection as
// its request.
bool Reach(const sockaddr_un& address) {
    const TFileDescriptor socket = NewSocket();
    return socket && ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address),
                               sizeof address) == 0;
}

// Takes the requests of later starts: a connection from a process of the
// same user is one.
class TInstanceChannel : public QObject {
public:
    TInstanceChannel(TFileDescriptor socket, QByteArray path, std::function<void()> bringForward)
        : FSocket(std::move(socket)), FPath(std::move(path)),
          FBringForward(std::move(bringForward)),
          FNotifier(FSocket.Get(), QSocketNotifier::Read, this) {
        connect(&FNotifier, &QSocketNotifier::activated, this, [this] { TakeRequest(); });
    }
    ~TInstanceChannel() override {
        // The next first start would take it over all the same.
        ::unlink(FPath.constData());
    }

private:
    void TakeRequest() {
        const TFileDescriptor peer(::accept4(FSocket.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer) {
            return;
        }
        ucred credentials{};
        socklen_t length = sizeof credentials;
        if (::getsockopt(peer.Get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
            credentials.uid != ::geteuid()) {
            return;
        }
        FBringForward();
    }

    TFileDescriptor FSocket;
    QByteArray FPath;
    std::function<void()> FBringForward;
    QSocketNotifier FNotifier;
};
} // namespace

QString InstanceSocketName(const QString& display) {
    QString name = display;
    // ":0.1" is screen 1 of display ":0".
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = name.indexOf(QLatin1Char('.'), colon + 1);
    if (colon >= 0 && dot > colon) {
        name.truncate(dot);
    }
    for (QChar& c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char(':') &&
            c != QLatin1Char('.') && c != QLatin1Char('-')) {
            c = QLatin1Char('_');
        }
    }
    return QStringLiteral("lumetta-display%1").arg(name);
}

TInstanceStart StartInstance(const QString& display, std::function<void()> bringForward) {
    TInstanceStart start;
    const QByteArray folder = MeetingFolder(start.Problem);
    if (folder.isEmpty()) {
        return start;
    }
    const QByteArray path = folder + '/' + QFile::encodeName(InstanceSocketName(display));
    sockaddr_un address;
    if (!SocketAddress(path, address)) {
        start.Problem = QStringLiteral("the path %1 is too long").arg(QFile::decodeName(path));
        return start;
    }
    // Two starts at once: the one that loses the race for the name finds
    // the other listening the second time round.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Reach(address)) {
            start.Running = true;
            return start;
        }
        // No one listens: a socket left by an instance that ended without
        // removing it (a crash) is taken over.
        struct stat status {};
        if (::lstat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode)) {
            ::unlink(path.constData());
        }
        TFileDescriptor socket = NewSocket();
        if (!socket) {
            start.Problem = QString::fromLocal8Bit(std::strerror(errno));
            return start;
        }
        if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
            0) {
            if (errno == EADDRINUSE) {
                continue;
            }
            start.Problem =
                QStringLiteral("cannot make %1: %2")
                    .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
            return start;
        }
        if (::listen(socket.Get(), 8) != 0) {
            start.Problem = QString::fromLocal8Bit(std::strerror(errno));
            ::unlink(path.constData());
            return start;
        }
        start.Channel =
            std::make_unique<TInstanceChannel>(std::move(socket), path, std::move(bringForward));
        return start;
    }
    start.Problem = QStringLiteral("%1 is in use").arg(QFile::decodeName(path));
    return start;
}
