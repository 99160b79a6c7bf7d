// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <cstdint>
#include <xcb/xcb.h>

// Sees every event of one type that Qt's X connection reads, before Qt
// handles it, for as long as it lives, and leaves each to Qt. Needs the Qt
// application object.
class TXcbEventWatch : public QObject, public QAbstractNativeEventFilter {
public:
    // The event's type as its response_type gives it, without the bit that
    // marks an event another client sent.
    explicit TXcbEventWatch(std::uint8_t type) : FType(type) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TXcbEventWatch() override {
        if (QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }
    TXcbEventWatch(const TXcbEventWatch&) = delete;
    TXcbEventWatch& operator=(const TXcbEventWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) final {
        if (eventType == "xcb_generic_event_t") {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == FType) {
                Seen(*event);
            }
        }
        return false;
    }

protected:
    virtual void Seen(const xcb_generic_event_t& event) = 0;

private:
    const std::uint8_t FType;
};
