// SPDX-License-Identifier: MIT
#pragma once

// Needs the class library: for tests that link platform.
#include "forms/Application.h"
#include "forms/MessageBox.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// One box the program asked for; the fixture takes it instead of showing it.
struct TShownBox {
    TMessageBoxKind Kind;
    QString Caption;
    QString Text;
};

// The application object of a widget test, for one scope: made with the
// title "Lumetta", as the program's executable name gives it, and with every
// message box collected in Boxes instead of shown, where a box would block
// the test. A test of the box itself asks for the boxes shown. Everything it
// changes comes back when it goes, the application object's forms first.
class TScopedApplication {
public:
    enum class TBoxes { Collected, Shown };

    explicit TScopedApplication(TBoxes boxes = TBoxes::Collected) {
        if (boxes == TBoxes::Collected) {
            FOldHook = SetMessageBoxHook(
                [this](TMessageBoxKind kind, const QString& caption, const QString& text) {
                    Boxes.append({kind, caption, text});
                    return Yes;
                });
        } else {
            FOldHook = SetMessageBoxHook({});
        }
        FApplication = std::make_unique<TApplication>();
        FApplication->SetTitle(QStringLiteral("Lumetta"));
    }
    ~TScopedApplication() {
        FApplication.reset();
        SetMessageBoxHook(std::move(FOldHook));
    }
    TScopedApplication(const TScopedApplication&) = delete;
    TScopedApplication& operator=(const TScopedApplication&) = delete;

    QList<TShownBox> Boxes;
    // The answer every question collected gets: No unless a test says Yes.
    bool Yes = false;
    // The texts of the boxes collected so far, full stop included.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const TShownBox& box : Boxes) {
            texts << box.Text;
        }
        return texts;
    }

private:
    TMessageBoxHook FOldHook;
    std::unique_ptr<TApplication> FApplication;
};
