#pragma once

#include "Form.h"
#include "Registry.h"

#include <memory>

class TFOption : public TForm {
    Q_OBJECT

public:
    TFOption();
};

extern TFOption* FOption;

namespace UOption {
// Used only by the dialog's constructor; lives until the process ends.
extern std::unique_ptr<TRegistry> Reg;
} // namespace UOption
