// SPDX-License-Identifier: MIT
#include "UMain.h"

#include "ProgramIcon.h"
#include "UOption.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "forms/Application.h"
#include "forms/ScreenPlacement.h"

#include <QtEndian>
#include <algorithm>
#include <array>

TFMain* FMain = nullptr;
std::unique_ptr<TRegistry> UMain::Reg;

namespace {
const QString StartStat = QStringLiteral("PerfStats\\StartStat");
const QString StatData = QStringLiteral("PerfStats\\StatData");
const QString StopStat = QStringLiteral("PerfStats\\StopStat");
const QString GlyphStrip = QStringLiteral(":/artwork/glyphs.bmp");
const QString Digits = QStringLiteral("0123456789,.");

// A stored place as far off as a window may be put: the file may hold any
// 32-bit number, and the window's own arithmetic (its right edge, the
// distance to a screen, the scale of a screen) must not overflow. No screen
// reaches that far, so such a place is off every screen and then brought
// onto the nearest, as any place off the screens is.
int StoredPlace(std::int32_t stored) {
    constexpr std::int32_t Farthest = 1 << 24;
    return std::clamp(stored, -Farthest, Farthest);
}
} // namespace

// One row per figure on the strip, in the order a tick reads them: the
// statistics value, the label that shows it, the label's text for a reading,
// and the window's caption when the statistics key does not open. A new
// figure is one row here, one label in LoadForm, and one row of DynData.cpp;
// the tick, its error reporting and a skin reach every row.
struct TFMain::TFigure {
    QString Value;
    TBitmapLabel* TFMain::*Label;
    QString (*Text)(std::int32_t sample);
    QString Unreadable;
};

namespace {
// "KERNEL\RIREzura" is the statistics value of the processor usage, named
// after the program as its settings key is (Settings.h). The two failure
// texts differ on purpose: a tick tries the processor usage first and the
// free memory second, each setting the window's caption when its key does not
// open, so a caption of "cannot" tells that the second cycle failed last and
// "cannot read" that only the first did; the stop puts "cannot read" into the
// label itself.
const TFMain::TFigure ProcessorUsage = {QStringLiteral("KERNEL\\RIREzura"), &TFMain::BLRIREzura,
                                        [](std::int32_t sample) { return IntToStr(sample); },
                                        QStringLiteral("cannot read")};
const TFMain::TFigure FreePages = {
    QStringLiteral("VMM\\cpgFree"), &TFMain::BLFreePhysical,
    [](std::int32_t sample) { return InsertThousandsSeparators(IntToStr(sample)); },
    QStringLiteral("cannot")};
const TFMain::TFigure* const Figures[] = {&ProcessorUsage, &FreePages};
} // namespace

QList<TBitmapLabel*> TFMain::FigureLabels() const {
    QList<TBitmapLabel*> labels;
    for (const TFigure* figure : Figures) {
        labels << this->*figure->Label;
    }
    return labels;
}

TFMain::TFMain() {
    LoadForm();
    Application->Dispatch([this] { FormCreate(this); });
}

void TFMain::LoadForm() {
    move(195, 101);
    SetBorderStyle(bsNone);
    SetCaption(QStringLiteral("lumetta"));
    SetClientSize(210, 18);
    SetColor(clBlue);
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    setFont(font);
    SetFormStyle(fsStayOnTop);
    setWindowIcon(ProgramIcon());
    OnActivate = [this](QObject* sender) { FormActivate(sender); };
    OnClose = [this](QObject* sender, TCloseAction& action) { FormClose(sender, action); };

    TMouseEvents drag;
    drag.OnMouseDown = [this](QObject* sender, TMouseButton button, TShiftState shift, int x,
                              int y) { FormMouseDown(sender, button, shift, x, y); };
    drag.OnMouseMove = [this](QObject* sender, TShiftState shift, int x, int y) {
        FormMouseMove(sender, shift, x, y);
    };
    drag.OnMouseUp = [this](QObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        FormMouseUp(sender, button, shift, x, y);
    };
    Mouse = drag;

    // Never shown, so it never gets the mouse either; kept as the form has it.
    auto* caption = new TImage(this);
    caption->SetBounds(64, 2, 38, 14);
    caption->SetAutoSize(true);
    caption->SetVisible(false);
    caption->Picture()->Bitmap()->LoadFromFile(QStringLiteral(":/artwork/freephysical.bmp"));
    caption->Mouse = drag;

    Image1 = new TImage(this);
    Image1->SetBounds(0, 0, 210, 18);
    Image1->Picture()->Bitmap()->LoadFromFile(QStringLiteral(":/artwork/background.bmp"));
    Image1->Mouse = drag;

    // A screen reader says all the figures when the strip gets the focus:
    // the bar that holds them takes it first, then Tab goes to each figure,
    // whose changes a screen reader then follows.
    FFigures = new TFigureBar(this);

    BLRIREzura = new TBitmapLabel(this);
    BLRIREzura->SetBounds(30, 0, 27, 18);
    BLRIREzura->SetHint(tr("ＣＰＵ使用率"));
    RestoreBitmapLabel(BLRIREzura, GlyphStrip, Digits, QStringLiteral("123"));
    BLRIREzura->Mouse = drag;
    // A screen reader says each figure with its unit.
    BLRIREzura->setAccessibleDescription(tr("％"));
    BLRIREzura->setFocusPolicy(Qt::TabFocus);

    BLFreePhysical = new TBitmapLabel(this);
    BLFreePhysical->SetBounds(104, 0, 54, 18);
    BLFreePhysical->SetHint(tr("空き物理メモリー"));
    RestoreBitmapLabel(BLFreePhysical, GlyphStrip, Digits, QStringLiteral("456789"));
    BLFreePhysical->Mouse = drag;
    BLFreePhysical->setAccessibleDescription(tr("ページ"));
    BLFreePhysical->setFocusPolicy(Qt::TabFocus);

    FFigures->SetFigures(FigureLabels());

    Timer1 = new TTimer(this);
    Timer1->SetOnTimer([this](QObject* sender) { Timer1Timer(sender); });

    PopupMenu1 = new QMenu(this);
    option = new TMenuItem(PopupMenu1, tr("オプション"));
    option->OnClick = [this](QObject* sender) { optionClick(sender); };
    ontop = new TMenuItem(PopupMenu1, tr("常に表示する"));
    ontop->SetChecked(true);
    ontop->OnClick = [this](QObject* sender) { ontopClick(sender); };
    close = new TMenuItem(PopupMenu1, tr("閉じる"));
    close->SetDefault(true);
    close->OnClick = [this](QObject* sender) { closeClick(sender); };
    SetPopupMenu(PopupMenu1);

    FScreenWatch = new TScreenWatch(this);
    FScreenWatch->OnChange = [this](QObject*) {
        // The window manager may have moved the strip itself meanwhile.
        ForgetFramePosition();
        KeepOnScreen();
    };
}

void TFMain::KeepOnScreen() {
    const QPoint onScreen = KeptOnScreen(QRect(Left(), Top(), Width(), Height()));
    SetLeft(onScreen.x());
    SetTop(onScreen.y());
}

void TFMain::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    Params.Style |= WS_POPUP;
    Params.Style &= ~WS_DLGFRAME;
}

bool TFMain::ReadStatistic(const QString& key, const QString& value, std::int32_t& sample) {
    // Each cycle sets its root: a box shown between two cycles runs other
    // handlers, a close among them, which may leave the settings' root.
    UMain::Reg->SetRootKey(HKEY_DYN_DATA);
    if (!UMain::Reg->OpenKey(key, false)) {
        return false;
    }
    // The four bytes are read over the sample as it stands, the least
    // significant first: a value that gives fewer leaves the rest as it was.
    std::array<char, sizeof sample> data{};
    qToLittleEndian(sample, data.data());
    try {
        UMain::Reg->ReadBinaryData(value, data.data(), static_cast<int>(data.size()));
    } catch (const Exception&) {
        // Left open, the key would be the base of the next tick's relative
        // path, which then never opens again: the figures would stop for good.
        UMain::Reg->CloseKey();
        throw;
    }
    sample = qFromLittleEndian<std::int32_t>(data.data());
    UMain::Reg->CloseKey();
    return true;
}

template <class Cycle> void TFMain::SampleCycle(const QString& value, Cycle cycle) {
    try {
        cycle();
        FUnreadableValues.remove(value);
    } catch (const Exception& error) {
        // A source that stays broken fails on every tick; one box says so,
        // and the next comes only after the value was read again.
        if (!FUnreadableValues.contains(value)) {
            FUnreadableValues.insert(value);
            Application->ShowException(error);
        }
    }
}

bool TFMain::ShowReading(const QString& key, const TFigure& figure) {
    // Every reading starts from 0: an absent value then shows as 0, never as
    // another figure's reading.
    std::int32_t sample = 0;
    if (!ReadStatistic(key, figure.Value, sample)) {
        return false;
    }
    TBitmapLabel* label = this->*figure.Label;
    FFigures->SetHasReading(label);
    label->SetCaption(figure.Text(sample));
    // A first reading may show the very digits the label was designed with.
    label->TellAccessibleChange();
    return true;
}

void TFMain::Timer1Timer(QObject*) {
    // Each figure goes on moving while another cannot be read. Each cycle
    // sets the statistics' root itself (ReadStatistic).
    for (const TFigure* figure : Figures) {
        // A close that ran in the box of the figure before has ended it all.
        if (!UMain::Reg) {
            return;
        }
        SampleCycle(figure->Value, [&] {
            if (!ShowReading(StatData, *figure)) {
                SetCaption(figure->Unreadable);
            }
        });
    }
}

void TFMain::FormActivate(QObject*) {
    ShowWindow(Application->Handle(), SW_HIDE);
    Application->ProcessMessages();
}

void TFMain::BOptionClick(QObject*) {
    FOption->Show();
}

void TFMain::closeClick(QObject*) {
    Close();
}

void TFMain::ontopClick(QObject*) {
    ontop->SetChecked(!ontop->Checked());
    FMain->SetFormStyle(ontop->Checked() ? fsStayOnTop : fsNormal);
}

void TFMain::optionClick(QObject*) {
    FOption->Show();
}

void TFMain::FormCreate(QObject*) {
    TRegistry& Reg = *UMain::Reg;
    ReportingSettingsTrouble(Reg, [&] {
        Reg.SetRootKey(HKEY_CURRENT_USER);
        SetLeft(StoredPlace(ReadSetting<std::int32_t>(Reg, StoredSettings::Left)
                                .value_or(StoredDefault<std::int32_t>(StoredSettings::Left))));
        SetTop(StoredPlace(ReadSetting<std::int32_t>(Reg, StoredSettings::Top)
                               .value_or(StoredDefault<std::int32_t>(StoredSettings::Top))));
        // A place that shows no pixel of the strip on any screen (a monitor
        // unplugged since the last close) would leave a program that cannot
        // be seen, reached or closed, with no taskbar entry to find it by.
        // Only then does the strip move, onto the nearest screen; the same
        // holds whenever the screens change while it runs.
        KeepOnScreen();
        Timer1->SetInterval(static_cast<std::uint32_t>(
            ReadSetting<std::int32_t>(Reg, StoredSettings::Interval)
                .value_or(StoredDefault<std::int32_t>(StoredSettings::Interval))));
        // Without the key the form's own style stays, which is the default.
        if (const auto onTop = ReadSetting<bool>(Reg, StoredSettings::StayOnTop)) {
            SetFormStyle(*onTop ? fsStayOnTop : fsNormal);
            ontop->SetChecked(*onTop);
        }
    });

    // The first reading starts the collection of the processor usage.
    Reg.SetRootKey(HKEY_DYN_DATA);
    SampleCycle(ProcessorUsage.Value, [&] {
        if (!ShowReading(StartStat, ProcessorUsage)) {
            SetCaption(ProcessorUsage.Unreadable);
        }
    });
}

void TFMain::FormMouseDown(QObject*, TMouseButton, TShiftState, int X, int Y) {
    Dragging = true;
    DragPoint = ClientToScreen(TPoint{X, Y});
}

void TFMain::FormMouseMove(QObject*, TShiftState, int X, int Y) {
    if (!Dragging) {
        return;
    }
    const TPoint P = ClientToScreen(TPoint{X, Y});
    FMain->SetTop(FMain->Top() + (P.y - DragPoint.y));
    FMain->SetLeft(FMain->Left() + (P.x - DragPoint.x));
    DragPoint = P;
}

void TFMain::FormMouseUp(QObject*, TMouseButton, TShiftState, int, int) {
    Dragging = false;
}

void TFMain::FormClose(QObject*, TCloseAction& Action) {
    TRegistry& Reg = *UMain::Reg;
    try {
        ReportingSettingsTrouble(Reg, [&] { WriteSettings(Reg); });
    } catch (const ERegistryException& error) {
        if (!CloseWithoutSaving(error)) {
            // The strip stays, and the next close tries again from the start.
            Action = caNone;
            return;
        }
    }

    // The last reading stops the collection. Unlike the start and the ticks,
    // the stop shows its failure in the label. A reading that fails is
    // reported and the close goes on: the settings are saved by now, and a
    // strip that could not close would stay until a signal ended it.
    Reg.SetRootKey(HKEY_DYN_DATA);
    Application->Dispatch([this] {
        if (!ShowReading(StopStat, ProcessorUsage)) {
            BLRIREzura->SetCaption(ProcessorUsage.Unreadable);
        }
    });
    UMain::Reg.reset();
}

bool TFMain::CloseWithoutSaving(const ERegistryException& error) {
    // Settings that can never be written (a folder or a FIFO where the file
    // belongs, a file too large) must not keep the strip from closing, or
    // only a signal would end the program: the box tells that it closes
    // without saving. Where trying again can succeed (a full disk, another
    // instance holding the lock), the user chooses.
    if (LastingFileError(error.Reason())) {
        Application->ShowException(
            error, tr("設定ファイルに書き込めないため、設定を保存せずに終了します。"));
        return true;
    }
    return Application->AskAfterException(
        error, tr("設定を保存せずに終了しますか？\n"
                  "「いいえ」を選ぶと終了せず、次に閉じるときにもう一度保存します。"));
}

void TFMain::WriteSettings(TRegistry& Reg) {
    Reg.SetRootKey(HKEY_CURRENT_USER);
    // The change of root normally closes the key a failed write left open,
    // since a tick comes in between. Without a tick (the sampling stopped, or
    // a close right after a failed one) the root is already this one and the
    // key still open, and the settings key would be opened below itself.
    Reg.CloseKey();
    WriteSetting(Reg, StoredSettings::Left, Left());
    WriteSetting(Reg, StoredSettings::Top, Top());
    WriteSetting(Reg, StoredSettings::Interval, static_cast<std::int32_t>(Timer1->Interval()));
    WriteSetting(Reg, StoredSettings::StayOnTop, FormStyle() == fsStayOnTop);
    WriteSetting(Reg, StoredSettings::UseSkin, FOption->CBSkin->Checked());
    WriteSetting(Reg, StoredSettings::SkinFileName, FOption->ESkin->Text());
}

QString InsertThousandsSeparators(QString s) {
    const qsizetype length = s.size();
    QString t = s;
    if (length > 3) {
        t.insert(t.size() - 3, QLatin1Char(','));
    }
    if (length > 6) {
        t.insert(t.size() - 7, QLatin1Char(','));
    }
    return t;
}
