#pragma once
// The list-choice dialog: one of up to three lists, shown ("Ansicht", 1-3)
// or printed ("Drucken", 4-6); 0 for "Abbrechen" and the close box.
#include "framework/controlsfwd.h"
#include "platform/ui/forms.h"

class DLG_AUSWAHL_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit DLG_AUSWAHL_FRM(QWidget* owner = nullptr, const QVariant& extra = {});
    static const ui::FormSpec& formSpec();

protected:
    QRadioButton* RB_1;
    QRadioButton* RB_2;
    QRadioButton* RB_3;
};

class DLG_AUSWAHL : public DLG_AUSWAHL_FRM {
    Q_OBJECT
public:
    explicit DLG_AUSWAHL(QWidget* owner = nullptr);
    // The captions of the three choices; an empty second or third is hidden; the first is pressed.
    void SETUP(const QString& c1, const QString& c2, const QString& c3);
    void PB_ANSICHT();
    void PB_DRUCKEN();
    void PB_ABBRUCH();

private:
    int pressed() const; // 1..3, 0 when none
};
