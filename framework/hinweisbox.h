#pragma once
// Notice box: one bold, centred line while an operation that cannot be
// cancelled runs; the operation closes it.
#include "platform/ui/forms.h"

class QLabel;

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
    // Shows the box modeless and paints it at once.
    void SHOW();
};
