#pragma once
// Presses cancel on every progress dialog as soon as it shows, while alive.
#include "framework/dlgprogress.h"

#include <QApplication>
#include <QEvent>

class CancelOnShow : public QObject {
public:
    CancelOnShow() { qApp->installEventFilter(this); }
    ~CancelOnShow() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* dlg = qobject_cast<DLGPROGRESS*>(o))
                dlg->ABBRUCH(true);
        return false;
    }
};
