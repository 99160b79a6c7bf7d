#pragma once

#include "forms/Form.h"
#include "registry/Registry.h"

#include <QCheckBox>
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

    QLineEdit* Edit1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button1;
    QPushButton* Button2;
    QLineEdit* ESkin;
    QCheckBox* CBSkin;
    QPushButton* BRef;
    QGroupBox* GBSkin;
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
