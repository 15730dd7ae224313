#pragma once
// Notice boxes seen by a test.
#include "framework/hinweisbox.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStringList>

// Records the text line of every notice box when it closes.
class NoticeWatcher : public QObject {
public:
    NoticeWatcher() { qApp->installEventFilter(this); }
    ~NoticeWatcher() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)
            if (auto* box = qobject_cast<HINWEISBOX*>(o))
                if (auto* label = box->findChild<QLabel*>(QStringLiteral("FT_TEXTZEILE")))
                    texts << label->text();
        return false;
    }
};
