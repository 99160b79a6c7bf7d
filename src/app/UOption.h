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
#include <memory>

// The options dialog: the sampling interval, the skin file and whether the
// skin loads at every start. Modeless; closing it only hides it.
class TFOption : public TForm {
    Q_OBJECT

public:
    TFOption();

    // Made when the dialog is first shown; nullptr until then.
    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* BRef = nullptr;
    QGroupBox* GBSkin = nullptr;
    // Their controls too; the settings they carry are there from the start.
    const std::unique_ptr<TEdit> ESkin = std::make_unique<TEdit>(QStringLiteral("none"));
    const std::unique_ptr<TCheckBox> CBSkin = std::make_unique<TCheckBox>();
    // Made when the browse button is first pressed; nullptr until then.
    QFileDialog* OpenDialog1 = nullptr;

    void FormActivate(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Edit1KeyUp(QObject* Sender, unsigned short& Key, TShiftState Shift);
    void Button3Click(QObject* Sender);
    void BRefClick(QObject* Sender);

    void ApplySkin();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadForm();
    void LoadParts();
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
