#pragma once
// The shell's "Mandant Öffnen": choose a client and its original data, a new
// or the old training copy, or copy the open training copy back. The shell
// runs it through the operation "DLG_MANDANTOPEN".
#include "framework/controlsfwd.h"
#include "masterdata/clients.h"
#include "platform/ui/forms.h"

class DLG_MANDANTOPEN_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit DLG_MANDANTOPEN_FRM(QWidget* owner = nullptr, const QVariant& extra = {});
    static const ui::FormSpec& formSpec();

    QLabel* FT_AKTMANDANT;
    QLabel* FT_MANDANT;
    QLabel* FT_AUSWAHL;
    QPushButton* PB_ABBRUCH_BUTTON;
    QPushButton* PB_OK_BUTTON;
    QPushButton* PB_KOPIE_BUTTON;
    QRadioButton* RB_ORGINAL;
    QRadioButton* RB_COPYNEU;
    QRadioButton* RB_COPYALT;
    QListWidget* LB_MANDANT;
};

class DLG_MANDANTOPEN : public DLG_MANDANTOPEN_FRM {
    Q_OBJECT
public:
    // The shell is the owner; its operations open the chosen client.
    explicit DLG_MANDANTOPEN(ShellHost* shell, QWidget* owner = nullptr);

    void INIT();
    void SETPB();
    void SETRB();
    // The list's selection changed to the client of that id.
    void LISTBOXSELECT();
    // A click on one of the three options.
    void BUTTONCLICK(QRadioButton* button);
    void PB_OK();
    void PB_KOPIE();
    void PB_ABBRUCH();

    const masterdata::MandantOpenDialog& logic() const { return m_logic; }

private:
    // Shows the state the logic keeps.
    void showState();

    masterdata::MandantOpenDialog m_logic;
    bool m_showing = false;
};

// Registers "DLG_MANDANTOPEN" for the shell's "&Mandant Öffnen".
void registerClientOpenDialog();
