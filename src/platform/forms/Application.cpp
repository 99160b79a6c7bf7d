// SPDX-License-Identifier: MIT
#include "forms/Application.h"

#include "forms/CloseRequest.h"
#include "forms/MessageBox.h"
#include "forms/SessionEnd.h"
#include "forms/WindowSystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

TApplication* Application = nullptr;

TApplication::TApplication()
    : FTitle(TitleFromExecutable(QCoreApplication::applicationFilePath())) {
    Application = this;
    // The program ends when its main form closes (Terminate), never on its
    // own: Qt 6.4 would quit when the last window it counts closes, a message
    // box for one (the forms do not count), and its quit first asks every
    // window to close, which runs the main form's close handler.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    FSessionEndWatch = HaltOnSessionManagerEnd();
    FWindowLossWatch = EndOnWindowDestroyed();
    FCloseRequestWatch = KeepBlockedCloseRequests();
}

TApplication::~TApplication() {
    // The form created last goes first, as the owner destroys its components.
    while (!FForms.empty()) {
        FForms.pop_back();
    }
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::FormDeleter::operator()(QWidget* form) const {
    // The storage was allocated apart from the construction (see CreateForm).
    void* storage = dynamic_cast<void*>(form);
    form->~QWidget();
    ::operator delete(storage);
}

void TApplication::AdoptForm(QWidget* form) {
    FForms.emplace_back(form);
    if (!FMainForm) {
        FMainForm = form;
    }
}

void TApplication::Run() {
    if (FMainForm) {
        FMainForm->show();
        // A box at start had the keyboard, and the strip is where it was
        // meant to come back to.
        if (FFocusMainFormAtShow) {
            ActivateWindow(FMainForm);
        }
    }
    if (!FTerminated) {
        QCoreApplication::exec();
    }
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

void TApplication::Terminate() {
    FTerminated = true;
    // quit() would first ask every window to close, running close handlers again.
    QCoreApplication::exit(0);
}

void TApplication::SetTaskbarButtonVisible(bool visible) {
    FTaskbarButtonVisible = visible;
    QEvent change(TaskbarStateChange());
    for (const auto& form : FForms) {
        QCoreApplication::sendEvent(form.get(), &change);
    }
}

QEvent::Type TApplication::TaskbarStateChange() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QWidget* TApplication::MessageBoxOwner() const {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return FActiveForm;
}

void TApplication::HandFocusBack(QWidget* owner) {
    // xfwm4 gives the focus to the top-most window when a box goes, and may
    // do so after the owner asked for it: a window of the program's own that
    // takes the focus meanwhile hands it on to the owner.
    auto stop = [this] {
        FFocusReturn = nullptr;
        QObject::disconnect(FFocusWatch);
    };
    stop();
    if (!owner || !owner->isVisible()) {
        return;
    }
    FFocusReturn = owner;
    FFocusWatch = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, owner,
                                   [owner, stop](QWindow* window) {
                                       if (window == owner->windowHandle()) {
                                           stop();
                                       } else if (window) {
                                           ActivateWindow(owner);
                                       }
                                   });
    // The manager's own move comes at once; later moves are the person's.
    const int mine = ++FFocusGeneration;
    QTimer::singleShot(1000, owner, [this, stop, mine] {
        if (mine == FFocusGeneration) {
            stop();
        }
    });
    ActivateWindow(owner);
}

void ShowWindow(HWND window, int command) {
    if (Application && window == Application->Handle()) {
        Application->SetTaskbarButtonVisible(command != SW_HIDE);
        return;
    }
    static_cast<QWidget*>(window)->setVisible(command != SW_HIDE);
}

bool TApplication::ShowBox(TMessageBoxKind kind, const QString& text) {
    QWidget* owner = MessageBoxOwner();
    const TMessageBoxResult result = ShowMessageBox(kind, FTitle, text, owner);
    if (result.Shown) {
        HandFocusBack(owner);
        FFocusMainFormAtShow = !owner && FMainForm && !FMainForm->isVisible();
    }
    return result.Yes;
}

void TApplication::ShowException(const Exception& error) {
    ShowBox(TMessageBoxKind::Error, error.Message() + QLatin1Char('.'));
}

void TApplication::ShowException(const Exception& error, const QString& note) {
    ShowBox(TMessageBoxKind::Error, error.Message() + QStringLiteral(".\n\n") + note);
}

bool TApplication::AskAfterException(const Exception& error, const QString& question) {
    return ShowBox(TMessageBoxKind::ErrorQuestion,
                   error.Message() + QStringLiteral(".\n\n") + question);
}

void ShowMessage(const QString& text) {
    Application->ShowBox(TMessageBoxKind::Information, text);
}

QString TApplication::TitleFromExecutable(const QString& path) {
    QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1).toUpper() + name.mid(1).toLower();
}
