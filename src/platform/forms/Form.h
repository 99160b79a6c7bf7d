// SPDX-License-Identifier: MIT
#pragma once

#include "core/Types.h"
#include "forms/CloseRequest.h"
#include "forms/ControlEvents.h"
#include "forms/ControlWindow.h"

#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include <QMenu>

enum TFormStyle { fsNormal = 0, fsStayOnTop = 3 };
enum TBorderStyle { bsNone, bsSingle };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Window styles as a form's parameters carry them before the window is made.
inline constexpr std::uint32_t WS_POPUP = 0x80000000u;
inline constexpr std::uint32_t WS_BORDER = 0x00800000u;
inline constexpr std::uint32_t WS_DLGFRAME = 0x00400000u;
inline constexpr std::uint32_t WS_CAPTION = WS_BORDER | WS_DLGFRAME;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000u;

struct TCreateParams {
    std::uint32_t Style = 0;
};

using TCloseEvent = std::function<void(QObject* Sender, TCloseAction& Action)>;

// A top-level window. Its native window is made when it is first shown, from
// the parameters that CreateParams gives, and made anew when the form style
// changes. Left and Top are the outer top-left corner on the screen.
class TForm : public QWidget, public TControlWindow, public TCloseRequestTarget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

    int Left() const;
    int Top() const;
    // The outer size, with the frame the window manager draws, as the X
    // server has it while the window is shown.
    int Width() const;
    int Height() const;
    void SetLeft(int value);
    void SetTop(int value);
    void SetClientSize(int width, int height);
    // The window manager may have placed or moved the window since the
    // program last set its place: the next Left or Top asks the X server.
    void ForgetFramePosition() { FFramePosKnown = false; }
    // For the length of a drag, the place and the pointer are counted in the
    // server's pixels, shifted so that the place at the drag's start is the
    // one in Qt's: Qt's count of several screens of different scales jumps
    // where they meet and is coarser than the server's, and a drag follows
    // the pointer in the server's pixels. After it the place is read again
    // through the screen that holds the window.
    void StartPointerDrag() override;
    void EndPointerDrag() override;
    QPoint PointerOnScreen(const QPointF& globalPos) const override;
    // A point in client coordinates on the screen.
    TPoint ClientToScreen(const TPoint& point) const;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& value) { setWindowTitle(value); }

    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

    TColor Color() const;
    void SetColor(const TColor& value);

    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* menu);
    // Opens the popup menu, if any, with its top-left corner at a screen point.
    void PopupAt(const QPoint& globalPos) override;

    // Makes the parts that LoadPartsOnFirstShow deferred now, as the first
    // show would; nothing when they exist.
    void MakeParts();

    // Visible, in front and active.
    void Show();
    // The close path: OnClose, then the end of the program for the main form,
    // hiding for any other.
    void Close();

    // When the form becomes the program's active form (see
    // TApplication::ActiveForm): it is shown and activated, or the user comes
    // to it from another form. Coming back from a message box or the file
    // chooser is no activation of the form.
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TMouseEvents Mouse;

    void setVisible(bool visible) override;

    // Keeps the window off the taskbar and pager when it has no entry of its
    // own there; the window manager forgets this whenever Qt 6.4 maps the window
    // again.
    void UpdateTaskbarState();

    // A close request that came while a modal window blocked the form is
    // carried out, through the close path, once the form is unblocked.
    bool BlockedByModalWindow() const override { return FBlocked; }
    void CloseRequestedWhileBlocked() override { FCloseRequested = true; }

protected:
    // The window's style; overrides call the inherited one first.
    virtual void CreateParams(TCreateParams& params);
    // Has the parts that matter only once the form is on the screen made by
    // load, once, just before the form is first shown and with the font
    // substitutes in place: a dialog's controls would otherwise cost the
    // program's start time and memory (and, through their captions, the
    // font database) however seldom the dialog is opened.
    void LoadPartsOnFirstShow(std::function<void()> load) { FLoadParts = std::move(load); }

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    Qt::WindowFlags WindowFlagsFor(const TCreateParams& params) const;
    // Whether the window stays off the taskbar and pager.
    bool OffTaskbar();
    // Closes the form for a request that came while it was blocked, unless
    // it is blocked again or the request was met meanwhile.
    void CarryOutCloseRequest();
    void CreateWnd();
    void RecreateWnd();
    // Makes the window anew at an outer rectangle; newNativeWindow: in an X
    // window that is new too, rather than the one Qt may keep.
    void RecreateWnd(const QRect& at, bool newNativeWindow = false);
    // Waits for the window manager to have done with a new borderless
    // popup; the timer then takes it out of the manager's care where the
    // manager did not show it as asked.
    void WatchTheManager();

    QPoint FramePosition() const;
    void MoveFrame(const QPoint& position);
    // The outer size in the server's pixels.
    QSize NativeFrameSize() const;

    // The outer frame's place as last set or read from the server; read
    // again when the user may have moved the window by other means.
    mutable QPoint FFramePos;
    mutable bool FFramePosKnown = false;
    // Whether the program has given the window a place.
    bool FFramePosSet = false;
    // While a drag goes on: what is added to a point in the server's
    // pixels to count it as the drag does.
    std::optional<QPoint> FDragShift;
    // The places this program asked for that the window system has not yet
    // reported back as moves. A move to any other place is the window
    // manager's own (it keeps windows on a screen that shrank, or a person
    // moved the window with its keys), and the next Left or Top asks the X
    // server again.
    std::deque<QPoint> FRequestedPositions;
    TFormStyle FFormStyle = fsNormal;
    TBorderStyle FBorderStyle = bsSingle;
    QPointer<QMenu> FPopupMenu;
    bool FWindowMade = false;
    std::function<void()> FLoadParts;
    // The window manager takes requests about a window only once it manages
    // it, which the window's first exposure after a show tells.
    bool FTaskbarStatePending = false;
    // The rectangle a borderless popup in the window manager's care asks
    // for, from its show until the manager's answer has been seen.
    std::optional<QRect> FAsked;
    // The screens' places and sizes at that show.
    QList<QRect> FAskedOnScreens;
    QBasicTimer FSettleTimer;
    // When the manager's answer is read at the latest, however long it goes
    // on changing the window.
    QDeadlineTimer FSettleDeadline;
    // Where the server had the window when it last differed from the
    // rectangle asked for: a refusal counts once it has stood unchanged.
    std::optional<QRect> FRefusedAs;
    // Its size in Qt's pixels when a drag began.
    std::optional<QSize> FSizeAtDragStart;
    bool FClosing = false;
    // Another close was asked for while the close handler ran.
    bool FCloseAgain = false;
    // The window that had the focus when Show brought this form up: a form
    // that hides gives it back there.
    QPointer<QWidget> FFocusBefore;
    // A form made anew while it had the focus takes it again once shown.
    bool FActivateWhenShown = false;
    // Whether a modal window blocks the form, as Qt tells it.
    bool FBlocked = false;
    // A close request that came meanwhile, not yet carried out.
    bool FCloseRequested = false;
};
