// SPDX-License-Identifier: MIT
#include "forms/Form.h"

#include "forms/Application.h"
#include "forms/FontSubstitutes.h"
#include "forms/MenuStyle.h"
#include "forms/ScreenPlacement.h"
#include "forms/StayAbove.h"
#include "forms/WindowSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QMenu>
#include <QMoveEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {
// Set once the window manager has shown a borderless popup other than it
// asked (tiled, framed, bordered, resized or placed by itself): from then on
// every such window goes without the manager, as menus do. The manager is
// the same for the whole session.
bool ManagerOverrules = false;

// How long a window manager's changes to a new window must have stopped for
// its answer to count: fluxbox 1.3 frames a window with a title first and
// takes it away when it reads that the window wants none; sway 1.7 tiles an
// X11 window only after it is mapped.
constexpr int SettleTime = 300;
// A manager that goes on changing a new window (herbstluftwm 0.9.5 tiling
// one that asks for its size again) has answered by then all the same.
constexpr int LongestSettleTime = 2000;

// Where the screens are: the window manager may move windows whenever they
// change.
QList<QRect> ScreenLayout() {
    QList<QRect> layout;
    for (const QScreen* screen : QGuiApplication::screens()) {
        layout.append(screen->geometry());
    }
    return layout;
}

// A popup without a border: the strip, which is of no use at another size
// or place than its own.
bool WantsExactPlace(const TCreateParams& params) {
    return (params.Style & WS_POPUP) && (params.Style & (WS_BORDER | WS_DLGFRAME)) == 0;
}
} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_QuitOnClose, false);
    // Moves are reported while no button is held too, as a form expects.
    setMouseTracking(true);
}

namespace {
// The screen that holds a window with the given outer rectangle, by its
// index among Qt's screens.
std::optional<qsizetype> ScreenHoldingWindow(const QRect& frame) {
    QList<QRect> geometries;
    for (const QScreen* screen : QGuiApplication::screens()) {
        geometries << screen->geometry();
    }
    return ScreenHolding(frame, geometries);
}
} // namespace

QPoint TForm::FramePosition() const {
    if (!FFramePosKnown) {
        if (const auto server = ServerFramePosition(const_cast<TForm*>(this))) {
            FFramePos = *server;
            // During a drag, in the drag's count.
            if (FDragShift) {
                if (const auto outer = ServerFrameRect(const_cast<TForm*>(this))) {
                    FFramePos = outer->topLeft() + *FDragShift;
                }
            }
        } else if (!FFramePosSet || WindowPlacesAreKnown()) {
            // Where nothing tells the place (native Wayland), the place the
            // program gave the window stays its place: Qt's would be made up.
            FFramePos = pos();
        }
        FFramePosKnown = isVisible();
    }
    return FFramePos;
}

QSize TForm::NativeFrameSize() const {
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(Width() * ratio), qRound(Height() * ratio));
}

void TForm::StartPointerDrag() {
    FDragShift.reset();
    FSizeAtDragStart = size();
    ForgetFramePosition();
    const QPoint place = FramePosition();
    if (const std::optional<QRect> outer = ServerFrameRect(this)) {
        FDragShift = place - outer->topLeft();
    }
}

void TForm::EndPointerDrag() {
    if (FDragShift) {
        // Read again in Qt's own count, through the screen that holds the
        // window now, as the close reads it.
        FDragShift.reset();
        // Qt (6.4) keeps the server's size of a window dragged onto a screen
        // of another scale and takes it in the new scale: the strip would
        // come out twice as large on a screen of half the scale, or cut to
        // half its size the other way. It gets back the size it had in Qt's
        // pixels once the drag is over, the place left as the drag left it.
        if (FSizeAtDragStart && size() != *FSizeAtDragStart) {
            const qreal ratio = devicePixelRatioF();
            if (!ResizeOnServer(this, QSize(qRound(FSizeAtDragStart->width() * ratio),
                                            qRound(FSizeAtDragStart->height() * ratio)))) {
                resize(*FSizeAtDragStart);
            }
        }
        FSizeAtDragStart.reset();
        ForgetFramePosition();
        FRequestedPositions.clear();
        // A drag before the manager's answer was read asked for a place
        // with each move; a loaded manager may still be carrying them out,
        // and its answer counts once it has done so, as after the show.
        if (FAsked) {
            FSettleDeadline.setRemainingTime(LongestSettleTime);
            WatchTheManager();
        }
    }
}

QPoint TForm::PointerOnScreen(const QPointF& globalPos) const {
    if (!FDragShift) {
        return globalPos.toPoint();
    }
    // Qt gives the pointer's place rounded to its own pixels (6.4), which
    // are more than one of the server's on a scaled screen. The server's
    // pointer is the exact place while it is still in the event's pixel, as
    // when the pointer rests; one that has moved on since the event would
    // lose the way in between.
    const QList<TScreenScale> screens = ScreenScales();
    const std::optional<QPoint> server = ServerPointerPosition(const_cast<TForm*>(this));
    const QPoint native =
        server && FromNativePixels(QRect(*server, QSize(1, 1)), screens) == globalPos.toPoint()
            ? *server
            : ToNativePixels(globalPos, screens).toPoint();
    return native + *FDragShift;
}

void TForm::MoveFrame(const QPoint& position) {
    // During a drag the place comes in the drag's count, and goes to the
    // window as the same point of the server in Qt's own count, through
    // the screen that holds it there.
    QPoint place = position;
    if (FDragShift) {
        place = FromNativePixels(QRect(position - *FDragShift, NativeFrameSize()), ScreenScales());
    }
    FFramePos = position;
    FFramePosSet = true;
    FFramePosKnown = isVisible();
    if (FAsked) {
        FAsked->moveTopLeft(place);
    }
    if (isVisible()) {
        // A drag asks for a place with every mouse move; a window system that
        // never reports some of them must not let the list grow for ever.
        constexpr std::size_t Unreported = 64;
        if (FRequestedPositions.size() == Unreported) {
            FRequestedPositions.pop_front();
        }
        FRequestedPositions.push_back(place);
    }
    // On a shown window straight to the window: QWidget::move compares with
    // Qt's idea of the place, which may be stale (seen with Qt 6.4).
    if (QWindow* window = windowHandle(); window && isVisible()) {
        // Qt (6.4) maps a new place into the server's pixels through the
        // screen the window is on now; on screens of different scales a
        // place on another screen must go through that screen, as the
        // place is read back through the screen that holds it.
        const QList<QScreen*> screens = QGuiApplication::screens();
        const std::optional<qsizetype> holder =
            ScreenHoldingWindow(QRect(place, QSize(Width(), Height())));
        if (holder && screens[*holder] != window->screen()) {
            window->setScreen(screens[*holder]);
        }
        window->setFramePosition(place);
    } else {
        move(place);
    }
}

int TForm::Left() const {
    return FramePosition().x();
}
int TForm::Top() const {
    return FramePosition().y();
}
int TForm::Width() const {
    if (const auto frame = ServerFrameMargins(const_cast<TForm*>(this))) {
        return width() + frame->left() + frame->right();
    }
    return frameGeometry().width();
}
int TForm::Height() const {
    if (const auto frame = ServerFrameMargins(const_cast<TForm*>(this))) {
        return height() + frame->top() + frame->bottom();
    }
    return frameGeometry().height();
}

void TForm::SetLeft(int value) {
    if (value != Left()) {
        MoveFrame(QPoint(value, Top()));
    }
}

void TForm::SetTop(int value) {
    if (value != Top()) {
        MoveFrame(QPoint(Left(), value));
    }
}

void TForm::SetClientSize(int width, int height) {
    if (FAsked) {
        FAsked->setSize(QSize(width, height));
    }
    resize(width, height);
}

TPoint TForm::ClientToScreen(const TPoint& point) const {
    // From the window's one origin, as the mouse events have their points:
    // see TMouseEvents::Route.
    const QPoint screen = mapToGlobal(QPoint(0, 0)) + QPoint(point.x, point.y);
    return TPoint{screen.x(), screen.y()};
}

TColor TForm::Color() const {
    return palette().color(QPalette::Window);
}

void TForm::SetColor(const TColor& value) {
    QPalette p = palette();
    p.setColor(QPalette::Window, value);
    setPalette(p);
    setAutoFillBackground(true);
}

void TForm::SetFormStyle(TFormStyle value) {
    if (value == FFormStyle) {
        return;
    }
    FFormStyle = value;
    RecreateWnd();
}

void TForm::SetBorderStyle(TBorderStyle value) {
    if (value == FBorderStyle) {
        return;
    }
    FBorderStyle = value;
    RecreateWnd();
}

void TForm::CreateParams(TCreateParams& params) {
    params.Style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (FBorderStyle == bsNone) {
        params.Style |= WS_POPUP;
    } else {
        params.Style |= WS_CAPTION | WS_SYSMENU;
    }
}

Qt::WindowFlags TForm::WindowFlagsFor(const TCreateParams& params) const {
    Qt::WindowFlags flags;
    // A popup window is owned by the application's window and has no taskbar
    // entry of its own: on X11 that is a tool window.
    flags |= (params.Style & WS_POPUP) ? Qt::Tool : Qt::Window;
    if ((params.Style & (WS_BORDER | WS_DLGFRAME)) == 0) {
        flags |= Qt::FramelessWindowHint;
        if (WantsExactPlace(params) && ManagerOverrules) {
            flags |= Qt::X11BypassWindowManagerHint;
        }
    } else {
        flags |= Qt::CustomizeWindowHint;
        if ((params.Style & WS_CAPTION) == WS_CAPTION) {
            flags |= Qt::WindowTitleHint;
        }
        if (params.Style & WS_SYSMENU) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
    }
    if (FFormStyle == fsStayOnTop) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    return flags;
}

void TForm::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    const QPoint at = pos();
    setWindowFlags(WindowFlagsFor(params));
    move(at);
    FWindowMade = true;
}

void TForm::RecreateWnd() {
    RecreateWnd(QRect(FramePosition(), size()));
}

void TForm::RecreateWnd(const QRect& at, bool newNativeWindow) {
    if (!FWindowMade) {
        return;
    }
    // Qt 6.4 makes the native window anew when the flags change; it then is
    // hidden, and the window manager gives the focus elsewhere.
    const bool wasVisible = isVisible();
    FActivateWhenShown = wasVisible && isActiveWindow();
    if (newNativeWindow) {
        hide();
        destroy();
    }
    CreateWnd();
    // Qt (6.4) would make the native window anew only inside the show, where
    // it maps it at once, and the new window would come up without the
    // taskbar state, which some window managers (fluxbox) keep only from
    // the moment they take a window. Made anew now, the window carries it.
    if (QWindow* window = windowHandle(); window && window->handle()) {
        window->destroy();
    }
    resize(at.size());
    MoveFrame(at.topLeft());
    if (wasVisible) {
        setVisible(true);
    }
}

void TForm::setVisible(bool visible) {
    if (visible) {
        MakeParts();
    }
    if (visible && !FWindowMade) {
        CreateWnd();
    }
    if (visible && !isVisible() && OffTaskbar()) {
        // The native window, made now rather than by the show, carries the
        // state from its first mapping: a window manager that does not
        // activate a new tool window would otherwise list it until then.
        create();
        SetSkipTaskbarAndPager(this);
    }
    if (visible && !isVisible()) {
        TCreateParams params;
        CreateParams(params);
        FAsked.reset();
        FRefusedAs.reset();
        if (WantsExactPlace(params) && !ManagerOverrules) {
            FAsked = QRect(pos(), size());
            FAskedOnScreens = ScreenLayout();
        }
    } else if (!visible) {
        FAsked.reset();
    }
    QWidget::setVisible(visible);
    if (FAsked) {
        FSettleDeadline.setRemainingTime(LongestSettleTime);
        FSettleTimer.start(SettleTime, this);
    } else {
        FSettleTimer.stop();
    }
    if (visible) {
        // Nothing but the program stacks a window outside the manager's
        // care: an on-top strip comes back over a window that the manager
        // raised over it, unless it stepped below a box of its own.
        WatchCoveringWindows(this, [this] {
            if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !SteppedBelow(this)) {
                raise();
            }
        });
        FTaskbarStatePending = true;
        if (QWindow* window = windowHandle()) {
            window->installEventFilter(this);
        }
    }
}

void TForm::timerEvent(QTimerEvent* event) {
    if (event->timerId() != FSettleTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    FSettleTimer.stop();
    // A drag moves the window faster than the server reports it, and a
    // window made anew would take the open menu with it: the manager's
    // answer is read once the pointer has let go and the menu has closed.
    if ((FDragShift || (FPopupMenu && FPopupMenu->isVisible())) && FAsked) {
        FSettleTimer.start(SettleTime, this);
        return;
    }
    std::optional<QRect> asked = std::exchange(FAsked, std::nullopt);
    if (!asked || !isVisible()) {
        return;
    }
    // When the screens changed meanwhile, the manager may have moved the
    // window onto what is left of them (openbox, mutter): only its size and
    // frame tell then.
    if (ScreenLayout() != FAskedOnScreens) {
        asked->moveTopLeft(ServerFramePosition(this).value_or(asked->topLeft()));
    }
    if (ShownAsAsked(this, *asked).value_or(true)) {
        FRefusedAs.reset();
        return;
    }
    // A loaded manager may not yet have carried out what was asked last (the
    // places of a drag, the size for a screen of another scale), and sends
    // nothing meanwhile: what differs counts as its answer once it has stood
    // unchanged for another while, unless its time is up.
    const std::optional<QRect> shown = ServerFrameRect(this);
    if (shown != FRefusedAs && !FSettleDeadline.hasExpired()) {
        FRefusedAs = shown;
        FAsked = asked;
        WatchTheManager();
        return;
    }
    FRefusedAs.reset();
    // Out of the window manager's care at the place and size asked for, in
    // a native window of its own: Qt (6.4) keeps the X window when only the
    // flags change, and with it what the manager wrote on it, such as frame
    // extents of a frame it no longer has.
    ManagerOverrules = true;
    RecreateWnd(*asked, true);
}

void TForm::WatchTheManager() {
    if (FAsked && isVisible()) {
        FSettleTimer.start(
            static_cast<int>(std::min<qint64>(SettleTime, FSettleDeadline.remainingTime())), this);
    }
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && isVisible()) {
        if (FTaskbarStatePending) {
            FTaskbarStatePending = false;
            UpdateTaskbarState();
            // Mapped and framed now: the place Qt keeps may be the frame's first.
            TellToolkitServerPlace(this);
        }
        if (std::exchange(FActivateWhenShown, false)) {
            ActivateWindow(this);
        }
        WatchTheManager();
    }
    return QWidget::eventFilter(watched, event);
}

bool TForm::OffTaskbar() {
    // A popup is owned by the application's window and never has a taskbar
    // entry of its own; any other form has one while the application's
    // window shows its button.
    TCreateParams params;
    CreateParams(params);
    return (params.Style & WS_POPUP) || (Application && !Application->TaskbarButtonVisible());
}

void TForm::UpdateTaskbarState() {
    if (OffTaskbar() && isVisible()) {
        SetSkipTaskbarAndPager(this);
    }
}

void TForm::MakeParts() {
    if (FLoadParts) {
        const std::function<void()> load = std::move(FLoadParts);
        FLoadParts = nullptr;
        EnsureFontSubstitutes();
        load();
    }
}

void TForm::Show() {
    if (QWidget* active = QApplication::activeWindow(); active && active != this) {
        FFocusBefore = active;
    }
    setVisible(true);
    raise();
    activateWindow();
}

void TForm::Close() {
    // Once the program is ending, a further close has nothing left to do.
    if (Application && Application->Terminated()) {
        return;
    }
    // A close asked for while the close handler runs (from the window
    // manager, say, while the handler's error box is open) is not dropped:
    // it is carried out once the handler is done, if the window is still there.
    if (FClosing) {
        FCloseAgain = true;
        return;
    }
    FClosing = true;
    FCloseAgain = false;
    // A close while a button is held stores the place in Qt's own count.
    EndPointerDrag();
    TCloseAction action = caHide;
    bool handled = true;
    if (OnClose) {
        handled = false;
        Application->Dispatch([&] {
            OnClose(this, action);
            handled = true;
        });
    }
    FClosing = false;
    // A close handler that failed keeps the window; the next close runs it again.
    if (!handled || action == caNone) {
        if (FCloseAgain) {
            Close();
        }
        return;
    }
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    const bool hadFocus = isActiveWindow();
    hide();
    // The window manager may give the focus to any window, or none; it goes
    // back to where it was when the form came up.
    if (hadFocus && Application) {
        Application->HandFocusBack(FFocusBefore);
    }
}

void TForm::SetPopupMenu(QMenu* menu) {
    FPopupMenu = menu;
    if (menu) {
        menu->setStyle(MenuStyle());
    }
}

void TForm::PopupAt(const QPoint& globalPos) {
    if (FPopupMenu) {
        EnsureFontSubstitutes();
        FPopupMenu->popup(globalPos);
    }
}

bool TForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowBlocked) {
        FBlocked = true;
    } else if (event->type() == QEvent::WindowUnblocked) {
        FBlocked = false;
        // Qt (6.4) unblocks the form while the box is still closing, inside the
        // handler that showed it: the request is carried out once control
        // is back in the loop, as one that came then would be.
        if (FCloseRequested) {
            QMetaObject::invokeMethod(
                this, [this] { CarryOutCloseRequest(); }, Qt::QueuedConnection);
        }
    }
    switch (event->type()) {
    case QEvent::Hide:
        EndPointerDrag();
        // Shown again, it is activated again.
        if (Application && Application->ActiveForm() == this) {
            Application->SetActiveForm(nullptr);
        }
        ForgetFramePosition();
        break;
    case QEvent::Show:
    case QEvent::NonClientAreaMouseButtonPress:
        ForgetFramePosition();
        FRequestedPositions.clear();
        break;
    case QEvent::Resize:
        WatchTheManager();
        break;
    case QEvent::Move:
        WatchTheManager();
        // While the pointer holds the window, its place is the one the drag
        // gives it: Qt (6.4) reports a place on screens of different scales
        // through another screen than the one that holds the window, and a
        // place read from the server then may not yet be the last one asked
        // for.
        if (isVisible() && !FDragShift) {
            const QPoint at = static_cast<QMoveEvent*>(event)->pos();
            const auto own = std::find(FRequestedPositions.begin(), FRequestedPositions.end(), at);
            if (own == FRequestedPositions.end()) {
                ForgetFramePosition();
                FRequestedPositions.clear();
            } else {
                FRequestedPositions.erase(FRequestedPositions.begin(), own + 1);
            }
        }
        break;
    default:
        break;
    }
    if (Mouse.Route(this, event)) {
        return true;
    }
    if (event->type() == TApplication::TaskbarStateChange()) {
        UpdateTaskbarState();
        return true;
    }
    if (event->type() == QEvent::WindowActivate && Application &&
        Application->ActiveForm() != this &&
        (!Application->FocusReturn() || Application->FocusReturn() == this)) {
        Application->SetActiveForm(this);
        if (OnActivate) {
            Application->Dispatch([&] { OnActivate(this); });
        }
    }
    return QWidget::event(event);
}

void TForm::CarryOutCloseRequest() {
    // A handler that shows another box at once blocks the form again: the
    // request waits for that box too. A form hidden meanwhile has nothing
    // left to close.
    if (!FCloseRequested || FBlocked) {
        return;
    }
    FCloseRequested = false;
    if (isVisible()) {
        close();
    }
}

void TForm::closeEvent(QCloseEvent* event) {
    // Any close that comes is the one a request waited for.
    FCloseRequested = false;
    // Close decides whether the window hides or the program ends; Qt must not
    // hide it on its own.
    Close();
    event->setAccepted(!isVisible());
}

void TForm::contextMenuEvent(QContextMenuEvent* event) {
    // A right-button press is not the menu's moment; its release is (see
    // TMouseEvents). The context-menu key opens it at the window's corner.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The frame's place as the server has it, plus the frame's border.
        const QPoint border = mapToGlobal(QPoint(0, 0)) - pos();
        PopupAt(QPoint(Left(), Top()) + border);
        // Opened by a key, the menu starts at its first command, as menus
        // opened from the keyboard do, so that a screen reader says it at
        // once; opened by the mouse, it starts at none.
        if (FPopupMenu && FPopupMenu->isVisible()) {
            const QList<QAction*> actions = FPopupMenu->actions();
            const auto first = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
                return action->isVisible() && action->isEnabled() && !action->isSeparator();
            });
            if (first != actions.end()) {
                FPopupMenu->setActiveAction(*first);
            }
        }
    }
    event->accept();
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 is the context-menu key's other form on every desktop; Qt
    // (6.4) makes a context menu request of the key alone. It goes to the
    // focused control as the key's would, and from there to the form.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QWidget* target = focusWidget() ? focusWidget() : this;
        const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                                  event->modifiers());
        QCoreApplication::sendEvent(target, &request);
        return;
    }
    QWidget::keyPressEvent(event);
}
