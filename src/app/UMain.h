#pragma once

#include "Form.h"
#include "Registry.h"

#include <QString>
#include <memory>

class TFMain : public TForm {
    Q_OBJECT

public:
    TFMain();

    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
};

// Groups the last digits of a number's text with commas: in front of the last
// three characters and, for texts longer than six, in front of the last seven.
QString InsertThousandsSeparators(QString s);

extern TFMain* FMain;

namespace UMain {
// Serves the settings and the performance statistics; released at the end of
// the monitor window's close handler.
extern std::unique_ptr<TRegistry> Reg;
} // namespace UMain
