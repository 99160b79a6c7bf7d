// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QString>
#include <sys/inotify.h>
#include <unistd.h>

// Counts what inotify reports of a file, or of the files in a folder by
// name: the opens (IN_OPEN), the reads (IN_ACCESS) and so on. inotify
// watches the file itself, so it also sees what a process does to it
// through another name, such as a bind mount over /proc/stat.
class TFileEvents {
public:
    TFileEvents(const QString& path, std::uint32_t events)
        : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (FFd >= 0 && ::inotify_add_watch(FFd, QFile::encodeName(path).constData(), events) < 0) {
            ::close(FFd);
            FFd = -1;
        }
    }
    ~TFileEvents() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TFileEvents(const TFileEvents&) = delete;
    TFileEvents& operator=(const TFileEvents&) = delete;
    bool IsValid() const { return FFd >= 0; }

    // The events since the last call: of the named file in a watched folder,
    // or, with no name, all of them. All reported events are in the queue
    // by the time the call that caused them has returned.
    int Take(const QString& name = {}) {
        alignas(inotify_event) char buffer[4096];
        int count = 0;
        for (;;) {
            const ssize_t length = ::read(FFd, buffer, sizeof buffer);
            if (length <= 0) {
                break;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (name.isEmpty() || (event->len > 0 && QFile::decodeName(event->name) == name)) {
                    ++count;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    int FFd;
};
