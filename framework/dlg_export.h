#pragma once
// The export dialog: the full name of the booking export file and the choice
// between appending (5) and writing it afresh (10); 0 for "Abbrechen".
#include "framework/controlsfwd.h"
#include "platform/ui/forms.h"

class DLG_EXPORT_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit DLG_EXPORT_FRM(QWidget* owner = nullptr, const QVariant& extra = {});
    static const ui::FormSpec& formSpec();
    // Shows the export file: gcExportPfad + gcMandant + "BuchDat.dbf".
    void POSTINIT(QWidget* owner, const QVariant& extra);

protected:
    QLabel* FT_DNAME;
};

class DLG_EXPORT : public DLG_EXPORT_FRM {
    Q_OBJECT
public:
    explicit DLG_EXPORT(QWidget* owner = nullptr);
    void PB_HINZU();
    void PB_NEU();
    void PB_ABBRUCH();
};
