// SPDX-License-Identifier: MIT
#include "UOption.h"

#include "ProgramIcon.h"
#include "Settings.h"
#include "ShippedSkins.h"
#include "UMain.h"
#include "core/SysUtils.h"
#include "forms/Application.h"
#include "forms/MessageBox.h"
#include "forms/ScreenPlacement.h"
#include "forms/StayAbove.h"
#include "forms/VirtualKeys.h"
#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>

TFOption* FOption = nullptr;
std::unique_ptr<TRegistry> UOption::Reg;

TFOption::TFOption() {
    LoadForm();

    TRegistry& Reg = *UOption::Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    // A value missing or of another type is reported, and its default taken,
    // as the strip's own creation goes on after a failed read: ending the
    // start-up here would end every later start too, until the file was
    // edited by hand. The next close writes both values and mends it.
    CBSkin->SetChecked(ReadSettingOrDefault<bool>(Reg, StoredSettings::UseSkin));
    ESkin->SetText(ReadSettingOrDefault<QString>(Reg, StoredSettings::SkinFileName));
    // The monitor window is not on the screen yet: it shows skinned from the
    // start. A skin that cannot be loaded is reported and the strip comes up
    // with its built-in artwork, as with a missing file: ending the start-up
    // here would end every later start too, until the settings were edited
    // by hand. ApplySkin changes nothing before the file has loaded.
    if (CBSkin->Checked()) {
        Application->Dispatch([this] { ApplySkin(); });
    }
}

QPushButton* TFOption::AddButton(const QString& caption, const QRect& bounds,
                                 void (TFOption::*click)(QObject*)) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(bounds);
    // Enter presses the button that has the focus, as Space does.
    button->setAutoDefault(true);
    if (click) {
        connect(button, &QPushButton::clicked, this,
                [this, button, click] { Application->Dispatch([&] { (this->*click)(button); }); });
    }
    return button;
}

void TFOption::LoadForm() {
    move(84, 485);
    SetBorderStyle(bsSingle);
    SetCaption(tr("lumetta ver 2.0"));
    setFixedSize(ClientSize);
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    setFont(font);
    setWindowIcon(ProgramIcon());
    OnActivate = [this](QObject* sender) { FormActivate(sender); };

    // The controls are made when the dialog first shows; the skin's two keep
    // their settings until then, which the main form saves at its close also
    // when the dialog was never opened.
    LoadPartsOnFirstShow([this] { LoadParts(); });
}

void TFOption::LoadParts() {
    Label1 = new QLabel(tr("監視周期"), this);
    Label1->setGeometry(16, 16, 48, 12);
    Label2 = new QLabel(tr("ｍｓ"), this);
    Label2->setGeometry(152, 16, 18, 12);
    GBSkin = new QGroupBox(tr("皮ファイル名の設定"), this);
    GBSkin->setGeometry(8, 72, 249, 73);
    Edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
    Edit1->setGeometry(80, 13, 65, 20);
    Edit1->installEventFilter(this);
    Edit1Keys.OnKeyUp = [this](QObject* sender, unsigned short& key, TShiftState shift) {
        Edit1KeyUp(sender, key, shift);
    };
    Button1 = AddButton(tr("変更"), QRect(184, 8, 73, 25), &TFOption::Button1Click);
    Button2 = AddButton(tr("キャンセル"), QRect(184, 40, 73, 25), &TFOption::Button2Click);
    ESkin->MakeControl(this, QRect(16, 88, 233, 20));
    CBSkin->MakeControl(this, tr("皮(Skin)を自動的に読み込む"), QRect(8, 48, 169, 17));
    BRef = AddButton(tr("参照"), QRect(176, 112, 73, 25), &TFOption::BRefClick);

    // A screen reader names each edit by the caption that stands for it: the
    // interval by its label, with the unit behind it as its description, and
    // the skin's file name by the frame around it.
    Label1->setBuddy(Edit1);
    Edit1->setAccessibleDescription(Label2->text());
    ESkin->Control()->setAccessibleName(GBSkin->title());

    // The tab order is that of Controls(); the captions and the frame take
    // no focus.
    GBSkin->setFocusPolicy(Qt::NoFocus);
    QWidget* previous = nullptr;
    for (const TControl& control : Controls()) {
        if (!(control.Widget->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        if (previous) {
            setTabOrder(previous, control.Widget);
        }
        previous = control.Widget;
    }
    Edit1->setFocus();
}

QList<TFOption::TControl> TFOption::Controls() const {
    if (!Edit1) {
        return {};
    }
    using N = QLatin1StringView;
    return {{N("Edit1"), Edit1},
            {N("Button1"), Button1},
            {N("Button2"), Button2},
            {N("ESkin"), ESkin->Control()},
            {N("CBSkin"), CBSkin->Control()},
            {N("BRef"), BRef},
            {N("Label1"), Label1},
            {N("Label2"), Label2},
            {N("GBSkin"), GBSkin}};
}

void TFOption::CreateOpenDialog1() {
    // One chooser for the whole run, so that it offers the last choice again.
    // It is made at the first press of the browse button: its file system
    // model starts a thread and holds memory that a strip left alone all day
    // never needs.
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    // "All files" means every file here, also those without a dot in the name.
    OpenDialog1->setNameFilters({tr("bitmap (*.bmp)"), tr("all files (*)")});
    // It opens first where the skins installed with the program are; a
    // program run from its build folder has none there and opens in the
    // current folder.
    const QString shippedSkins = ShippedSkinsFolder(QCoreApplication::applicationDirPath());
    OpenDialog1->setDirectory(shippedSkins.isEmpty() ? QDir::currentPath() : shippedSkins);
    // Names are taken as typed, without completion. Qt 6.4's completion could
    // also bring its list back after the chooser had closed, once the folder
    // of a name typed in haste had been read, and that list then took the
    // keyboard.
    if (auto* fileName = OpenDialog1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        fileName->setCompleter(nullptr);
    }
}

void TFOption::keyPressEvent(QKeyEvent* event) {
    // As in every desktop dialog: Enter applies from anywhere but a button,
    // which takes it itself, and the interval edit, which applies when the
    // key comes up again; Escape cancels.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() != Edit1) {
        Button1->click();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button2->click();
        return;
    }
    TForm::keyPressEvent(event);
}

void TFOption::showEvent(QShowEvent* event) {
    // Each opening starts at the interval, whichever control had the focus
    // when the dialog was last closed, and shows the interval in force before
    // the dialog is activated: a screen reader then says the edit's label and
    // text as the focus lands there.
    ShowInterval();
    Edit1->setFocus(Qt::OtherFocusReason);
    TForm::showEvent(event);
}

bool TFOption::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1) {
        Edit1Keys.Route(Edit1, event);
    }
    return TForm::eventFilter(watched, event);
}

void TFOption::ShowInterval() {
    // Only a change is set: setting the same text again tells a screen reader
    // of a new text and caret, which then stand in for the focus it would
    // otherwise announce with the edit's label.
    const QString interval = IntToStr(FMain->Timer1->Interval());
    if (Edit1->text() != interval) {
        Edit1->setText(interval);
    }
}

void TFOption::FormActivate(QObject*) {
    ShowInterval();
    // Directly under the strip; near the bottom or right edge of its screen
    // that place would put the dialog partly or wholly off the screen, so
    // there it opens above the strip and as far left as it must.
    const QPoint place =
        PlaceBesideOnScreen(QRect(FMain->Left(), FMain->Top(), FMain->Width(), FMain->Height()),
                            QSize(Width(), Height()));
    SetLeft(place.x());
    SetTop(place.y());
}

void TFOption::Button1Click(QObject*) {
    const std::int32_t interval = StrToInt(Edit1->text());
    FMain->Timer1->SetInterval(static_cast<std::uint32_t>(interval));
    Close();
}

void TFOption::Button2Click(QObject*) {
    Close();
}

void TFOption::Edit1KeyUp(QObject*, unsigned short& Key, TShiftState) {
    if (Key == VK_RETURN) {
        Button1->click();
    }
}

void TFOption::Button3Click(QObject*) {
    ApplySkin();
}

void TFOption::BRefClick(QObject*) {
    if (!OpenDialog1) {
        CreateOpenDialog1();
    }
    // In front of the strip also when it opens over it.
    StayAboveProgramWindows(OpenDialog1);
    const bool confirmed =
        OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty();
    // The window manager need not hand the focus back to a window kept off
    // the taskbar, as the dialog is; it asks for it.
    activateWindow();
    if (!confirmed) {
        return;
    }
    const QString fileName = OpenDialog1->selectedFiles().constFirst();
    OpenDialog1->selectFile(fileName);
    ESkin->SetText(fileName);
    ApplySkin();
}

void TFOption::ApplySkin() {
    const QString fileName = ESkin->Text();
    // A folder of that name is there, but it is no file: opening it fails
    // with the platform's file-open error, which says so, where "the file
    // does not exist" would not be true.
    if (!FileExists(fileName) && !DirectoryExists(fileName)) {
        ShowMessage(tr("指定されたファイルは存在しません。"));
        return;
    }
    // The file is read once, before anything changes, so that a bad file leaves
    // the strip as it was. The labels' own bitmaps take the picture in place:
    // their glyph cells stay as the form set them.
    TBitmap skin;
    skin.LoadFromFile(fileName);
    for (TBitmapLabel* label : FMain->FigureLabels()) {
        label->BaseBitmap()->Assign(&skin);
    }

    // The lower band becomes the background. Where the picture has no pixels
    // there (less than 210 wide or 36 high), the strip's own colour, blue,
    // shows. The glyphs are cut by the labels when they paint, over a row
    // filled with their colour, the same blue: a cell that reaches beyond the
    // picture's right edge shows blue where the picture ends.
    TBitmap band;
    band.SetWidth(210);
    band.SetHeight(18);
    band.Canvas()->Brush.Color = FMain->Color();
    band.Canvas()->FillRect(Rect(0, 0, 210, 18));
    band.Canvas()->CopyRect(Rect(0, 0, 210, 18), skin.Canvas(), Rect(0, 18, 210, 36));
    FMain->Image1->Picture()->Bitmap()->Canvas()->Draw(0, 0, &band);
}
