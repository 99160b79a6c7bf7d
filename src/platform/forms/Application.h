// SPDX-License-Identifier: MIT
#pragma once

#include "core/Exception.h"
#include "forms/MessageBox.h"

#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <new>
#include <utility>
#include <vector>

using HWND = void*;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

// The application object: owns the forms, runs the loop, and is the one place
// where errors raised by handlers are reported. Qt must not see an exception
// cross its event loop, so every handler the library calls runs inside
// Dispatch.
class TApplication {
public:
    // Needs a QApplication; it neither creates nor owns one.
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Stores the new form in reference before its constructor runs, so that
    // code running during the construction may already use it; resets it to
    // null and passes the error on when the construction fails. The first form
    // created becomes the main form.
    template <class T> void CreateForm(T*& reference);

    // Shows the main form and dispatches events until Terminate.
    void Run();
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // The standard error box: the title as caption, the message and a full
    // stop, the stop icon, OK.
    void ShowException(const Exception& error);

    // Runs one handler; an Exception it raises is reported and the program runs on.
    template <class F> void Dispatch(F&& handler) {
        try {
            std::forward<F>(handler)();
        } catch (const Exception& error) {
            ShowException(error);
        }
    }

    // The window that carries the program's taskbar button. Hiding it (see
    // ShowWindow) takes every form of the program off the taskbar and pager:
    // each form gets a TaskbarStateChange event and sees to its own window.
    HWND Handle() { return this; }
    bool TaskbarButtonVisible() const { return FTaskbarButtonVisible; }
    void SetTaskbarButtonVisible(bool visible);
    static QEvent::Type TaskbarStateChange();

    // The program's active form: the form that the focus last moved to from
    // another form, or from none; nullptr while none is. Windows that are not
    // forms, such as message boxes and the file chooser, do not take this
    // place, so coming back from one of them is no activation of the form.
    // The forms report it as they are activated and hidden.
    QWidget* ActiveForm() const { return FActiveForm; }
    void SetActiveForm(QWidget* form) { FActiveForm = form; }

    // The standard error box with more text after the message, past a blank
    // line: a note, or a question answered Yes or No (true for Yes).
    void ShowException(const Exception& error, const QString& note);
    bool AskAfterException(const Exception& error, const QString& question);

    // A message box, captioned with the title, in front of the window active
    // now; the focus goes back to that window after it. For a question,
    // whether the answer was Yes.
    bool ShowBox(TMessageBoxKind kind, const QString& text);
    // The window a closed box or form hands the focus back to, while it does.
    QWidget* FocusReturn() const { return FFocusReturn; }
    // Gives the focus back to a window once another of the program's (a
    // message box, a form that hides) has gone, also where the window manager
    // first gives it to another window; while it does, that other window's
    // activation is no activation of a form. Nothing for a window not shown.
    void HandFocusBack(QWidget* owner);

    QString Title() const { return FTitle; }
    void SetTitle(const QString& title) { FTitle = title; }
    QWidget* MainForm() const { return FMainForm; }

    // The default title for an executable path: the file name without folder,
    // cut at its first full stop, capitalised ("lumetta" gives "Lumetta").
    static QString TitleFromExecutable(const QString& path);

private:
    struct FormDeleter {
        void operator()(QWidget* form) const;
    };
    void AdoptForm(QWidget* form);

    // The window a message box stands in front of: the window active now, as
    // a box's owner is on Windows. Right after another box or the file
    // chooser, the focus may not be back yet: the active form then.
    QWidget* MessageBoxOwner() const;
    // Where a box shown before the main form takes the focus once it shows.
    bool FFocusMainFormAtShow = false;

    std::vector<std::unique_ptr<QWidget, FormDeleter>> FForms;
    QWidget* FMainForm = nullptr;
    QPointer<QWidget> FActiveForm;
    QPointer<QWidget> FFocusReturn;
    QMetaObject::Connection FFocusWatch;
    int FFocusGeneration = 0;
    QString FTitle;
    bool FTerminated = false;
    bool FTaskbarButtonVisible = true;
    // Halts the program when the X session ends.
    std::unique_ptr<QObject> FSessionEndWatch;
    // Ends it when another client destroys one of its windows.
    std::unique_ptr<QObject> FWindowLossWatch;
    // Keeps a form's close request that came while a box blocked it.
    std::unique_ptr<QObject> FCloseRequestWatch;
};

extern TApplication* Application;

// Shows or hides a window: a form, or the application's own window.
void ShowWindow(HWND window, int command);

// The plain message box with an OK button, captioned with the application title.
void ShowMessage(const QString& text);

template <class T> void TApplication::CreateForm(T*& reference) {
    void* storage = ::operator new(sizeof(T));
    reference = static_cast<T*>(storage);
    try {
        ::new (storage) T();
    } catch (...) {
        ::operator delete(storage);
        reference = nullptr;
        throw;
    }
    AdoptForm(reference);
}
