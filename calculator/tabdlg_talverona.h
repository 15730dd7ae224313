#pragma once
// Talvero's window: one modal tabbed dialog with the savings, bank-annuity,
// loan and info pages, all created with it. Closing it ends the program;
// F1 opens the manual.
#include "platform/ui/forms.h"

#include <QIcon>

class QTabWidget;
class DLG_TABSPAREN;
class DLG_TABBANKRENTE;
class DLG_TABKREDIT;
class DLG_TABINFO;

// The window icon: a one-euro coin, yellow ring around a large one and "EURO".
class EURO_ICO : public QIcon {
public:
    EURO_ICO();
};

class TABDLG_TALVERONA_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit TABDLG_TALVERONA_FRM(QWidget* oOwner = nullptr, const QVariant& uExtra = {});

    QTabWidget* oDCTABCONTROL = nullptr;

    static ui::FormSpec formSpec();
};

class TABDLG_TALVERONA : public TABDLG_TALVERONA_FRM {
    Q_OBJECT
public:
    explicit TABDLG_TALVERONA(QWidget* oOwner = nullptr, const QVariant& uExtra = {});
    ~TABDLG_TALVERONA() override;

    void FILECLOSE();
    // F1: the class library's handling, then the manual.
    void HELPREQUEST();
    TABDLG_TALVERONA& OPENHANDBUCH();

    DLG_TABSPAREN* sparen() const { return m_sparen; }
    DLG_TABBANKRENTE* bankrente() const { return m_bankrente; }
    DLG_TABKREDIT* kredit() const { return m_kredit; }
    DLG_TABINFO* info() const { return m_info; }

private:
    DLG_TABSPAREN* m_sparen = nullptr;
    DLG_TABBANKRENTE* m_bankrente = nullptr;
    DLG_TABKREDIT* m_kredit = nullptr;
    DLG_TABINFO* m_info = nullptr;
};

class DLG_TABINFO_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit DLG_TABINFO_FRM(QWidget* oOwner = nullptr, const QVariant& uExtra = {});
    static ui::FormSpec formSpec();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class DLG_TABINFO : public DLG_TABINFO_FRM {
    Q_OBJECT
public:
    using DLG_TABINFO_FRM::DLG_TABINFO_FRM;
};

// A page of the tab dialog is a dialog window in the library; here its Esc
// goes to the tab dialog rather than hiding the page.
void passEscapeToOwner(QWidget* page, QKeyEvent* e);
