#include "UOption.h"

TFOption* FOption = nullptr;
std::unique_ptr<TRegistry> UOption::Reg;

TFOption::TFOption() {
    SetCaption(QStringLiteral("lumetta ver 2.0"));
    SetClientSize(268, 152);
}
