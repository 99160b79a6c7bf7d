#include "UMain.h"

#include "Application.h"

TFMain* FMain = nullptr;
std::unique_ptr<TRegistry> UMain::Reg;

TFMain::TFMain() {
    SetBorderStyle(bsNone);
    SetCaption(QStringLiteral("lumetta"));
    SetClientSize(210, 18);
    SetColor(clBlue);
    SetFormStyle(fsStayOnTop);
    move(195, 101);
    OnClose = [this](QObject* sender, TCloseAction& action) { FormClose(sender, action); };
    Application->Dispatch([this] { FormCreate(this); });
}

void TFMain::FormCreate(QObject*) {}

void TFMain::FormClose(QObject*, TCloseAction&) { UMain::Reg.reset(); }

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
