// SPDX-License-Identifier: MIT
#pragma once

#include "forms/CheckBox.h"
#include "forms/Edit.h"
#include "forms/Form.h"
#include "registry/Registry.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <memory>

// The options dialog: the sampling interval, the skin file and whether the
// skin loads at every start. Modeless; closing it only hides it.
class TFOption : public TForm {
    Q_OBJECT

public:
    TFOption();

    // The dialog's fixed size, in Qt's pixels.
    static constexpr QSize ClientSize{268, 152};

    // A control of the form by its designer's name.
    struct TControl {
        QLatin1StringView Name;
        QWidget* Widget;
    };
    // Every control of the form: first those that Tab goes through, in the
    // tab order, then the captions. The tab order is set from this list, and
    // the tests take the dialog's controls from it; a new control is one
    // entry here. Empty until the first show makes the controls.
    QList<TControl> Controls() const;

    // Made when the dialog is first shown; nullptr until then. The designer's
    // default names stay where the form has them.
    QLineEdit* Edit1 = nullptr;     // the sampling interval in milliseconds
    QLabel* Label1 = nullptr;       // Edit1's caption, 監視周期
    QLabel* Label2 = nullptr;       // Edit1's unit, ｍｓ
    QPushButton* Button1 = nullptr; // 変更: applies Edit1's interval and hides the dialog
    QPushButton* Button2 = nullptr; // キャンセル: hides the dialog
    QPushButton* BRef = nullptr;    // 参照: chooses the skin file and applies it
    QGroupBox* GBSkin = nullptr;    // the titled frame around ESkin and BRef
    // Their controls too; the settings they carry are there from the start.
    const std::unique_ptr<TEdit> ESkin = std::make_unique<TEdit>(QStringLiteral("none"));
    const std::unique_ptr<TCheckBox> CBSkin = std::make_unique<TCheckBox>();
    // BRef's file chooser, made when BRef is first pressed; nullptr until then.
    QFileDialog* OpenDialog1 = nullptr;

    void FormActivate(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Edit1KeyUp(QObject* Sender, unsigned short& Key, TShiftState Shift);
    // Applies the skin; bound to no control, so never called, but the form has it.
    void Button3Click(QObject* Sender);
    void BRefClick(QObject* Sender);

    void ApplySkin();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadForm();
    void LoadParts();
    // Edit1 shows the interval in force.
    void ShowInterval();
    void CreateOpenDialog1();
    QPushButton* AddButton(const QString& caption, const QRect& bounds,
                           void (TFOption::*click)(QObject*));

    // Binds Edit1's OnKeyUp.
    TKeyEvents Edit1Keys;
};

extern TFOption* FOption;

namespace UOption {
// Used only by the dialog's constructor; lives until the process ends.
extern std::unique_ptr<TRegistry> Reg;
} // namespace UOption
