/*
 * Splits an options page into two classes. The base class holds the control pointers and gives
 * access to the form description; the derived class adds the handlers and the state behind the
 * folder and password groups. The window, font, folder and password groups each have a FILL_
 * method and a matching PB_SAVE method, so a new setting has to be taken up in both.
 */
#pragma once
// The page " Optionen " of the master-data window: window and toolbar
// settings, fonts and print switches, the data folders and the password of
// the logged-in user; every group stores itself with its own "Speichern".
#include "framework/controlsfwd.h"
#include "framework/tabstandard.h"
#include "masterdata/datafolders.h"
#include "masterdata/password.h"

// The pointers have no initialisers, so they hold no usable value until a constructor has assigned
// them.
class TAB_OPTIONEN_FRM : public STDDTAWINDOW {
    Q_OBJECT
public:
    explicit TAB_OPTIONEN_FRM(TABDW_STANDARD* owner);
    // Static, so the description can be read without creating a page. It is returned by reference
    // and must therefore outlive the call.
    static const ui::FormSpec& formSpec();

    QGroupBox* GB_FENSTER;
    QCheckBox* CHB_AUTORUN;
    QCheckBox* CHB_GITTER;
    QCheckBox* CHB_ZEILEGRAU;
    QCheckBox* CHB_SPALTEGRAU;
    SLESTANDARD* SE_BUCHDAT;
    SLESTANDARD* SE_EXPORTDAT;
    SLESTANDARD* SE_TAGE;
    QPushButton* PB_BUCHDAT_BUTTON;
    QPushButton* PB_EXPORTDAT_BUTTON;
    QLabel* FT_BUCHDAT;
    QLabel* FT_EXPORTDAT;
    QLabel* FT_TAGE;
    QLabel* FT_TAGE1;
    QLabel* FT_AKTPWORT;
    SLESTANDARD* SE_AKTPWORT;
    QLabel* FT_NEUPWORT;
    SLESTANDARD* SE_NEUPWORT;
    QLabel* FT_BESTPWORT;
    SLESTANDARD* SE_BESTPWORT;
    QLabel* FT_LOGIN;
    QCheckBox* CHB_PASSWORT;
    QLabel* LOCKEDBMP;
    QLabel* UNLOCKEDBMP;
    QLabel* FT_LOGINNAME;
    QGroupBox* GB_PASSWORT; // GB_PAßWORT
    QGroupBox* GB_ORDNER;
    QCheckBox* CHB_TOOLBARICON;
    QCheckBox* CHB_TOOLBARTEXT;
    QCheckBox* CHB_TBFENSTERICON;
    QCheckBox* CHB_TBFENSTERTEXT;
    QPushButton* PB_SAVEFENSTER_BUTTON;
    QCheckBox* CHB_VOLLBILD;
    QLabel* FT_WINWIDTH;
    QLabel* FT_WINHEIGHT;
    QLabel* FT_WIDTH;
    QLabel* FT_HEIGHT;
    QCheckBox* CHB_FONTANPASS;
    SLESTANDARD* SE_FONTMAX;
    QScrollBar* VS_FONTMAX;
    QCheckBox* CHB_FONTBROWSER;
    SLESTANDARD* SE_FONTBROWSER;
    QScrollBar* VS_FONTBROWSER;
    QLabel* FT_KONSTANT;
    QLabel* FT_MAX;
    QPushButton* PB_SAVESCHRIFT_BUTTON;
    QGroupBox* GB_SCHRIFT;
    QPushButton* PB_SAVEORDNER_BUTTON;
    QPushButton* PB_SICHERUNG_BUTTON;
    SLESTANDARD* SE_SICHERUNG;
    QLabel* FT_SICHERUNG;
    QPushButton* PB_SAVEPASSWORT_BUTTON;
};

// The QObject-based class has to stay first in the base list, because Qt's moc demands that of a
// class with Q_OBJECT.
class TAB_OPTIONEN : public TAB_OPTIONEN_FRM, public PageZoomFont, public PageSetWinSize {
    Q_OBJECT
public:
    explicit TAB_OPTIONEN(TABDW_STANDARD* owner);

    void ZOOMFONT() override;
    void SETWINSIZE() override;
    void FILL_FENSTER();
    void FILL_SCHRIFT();
    void FILL_PASSWORT();
    void FILL_ORDNER();
    // Receives the scroll bar as an argument, so one handler can serve both VS_FONTMAX and
    // VS_FONTBROWSER.
    void VERTICALSPIN(QScrollBar* spinner);
    void PB_SAVEFENSTER();
    void PB_SAVESCHRIFT();
    void PB_BUCHDAT();
    void PB_EXPORTDAT();
    void PB_SICHERUNG();
    void PB_SAVEORDNER();
    void PB_SAVEPASSWORT();
    // CHB_PASSWORT clicked; SE_AKTPWORT changed.
    void BUTTONCLICK(QCheckBox* box);
    void EDITCHANGE(SLESTANDARD* edit);

    // The font size applied last; 0 until the first zoom.
    double zoomedSize() const { return m_zoomSize; }

private:
    // Counterpart of showFolders: both use the same FolderDraft type, so a new folder field
    // concerns both directions.
    masterdata::FolderDraft folderDraft() const;
    void showFolders(const masterdata::FolderDraft& draft);
    void showPassword();

    masterdata::FolderSection m_folders;
    masterdata::PasswordSection m_password;
    double m_zoomSize = 0;
};
