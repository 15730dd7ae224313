#pragma once
// Notice box: one bold, centred line while an operation that cannot be
// cancelled runs; the operation closes it.
#include "framework/controlsfwd.h"
#include "platform/ui/forms.h"

#include <QElapsedTimer>

class HINWEISBOX_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit HINWEISBOX_FRM(QWidget* parent = nullptr, const QVariant& extra = {});
    static const ui::FormSpec& formSpec();

protected:
    QLabel* FT_TEXTZEILE;
};

class HINWEISBOX : public HINWEISBOX_FRM {
    Q_OBJECT
public:
    // An empty caption keeps the form's own.
    explicit HINWEISBOX(QWidget* owner = nullptr, const QString& cCaption = {});

    void ENDHINWEIS();
    // A non-empty text replaces the line; an empty one leaves it.
    void TEXTZEILE(const QString& cText);
    // Shows the box and paints it at once: the work that follows runs
    // without an event loop. Input to other windows waits meanwhile.
    void SHOW();
    // Called from a long loop: every tenth of a second the window system's
    // requests are answered, so the box never stands unpainted.
    void keepPainted();

private:
    QElapsedTimer m_painted;
};
