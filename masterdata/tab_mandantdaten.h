/*
 * Declares a master-data page in two layers: a form class that holds the pointers to the controls,
 * and a page class that adds the behaviour. The page keeps a client service and a user service as
 * members and hands out read-only access to both. Its two lists follow the same pattern, with a
 * FILL and a SELECT method for each grid and private helpers for showing a row. The list data is
 * reached through two row-server pointers that start out null.
 */
#pragma once
// The page " Mandant/Nutzer " of the master-data window: the clients with
// their actions on the left, the users with their rights on the right.
#include "framework/controlsfwd.h"
#include "framework/tabstandard.h"
#include "masterdata/clients.h"
#include "masterdata/users.h"
#include "platform/ui/bbrowser.h"

class TAB_MANDANTDATEN_FRM : public STDDTAWINDOW {
    Q_OBJECT
public:
    explicit TAB_MANDANTDATEN_FRM(TABDW_STANDARD* owner);
    static const ui::FormSpec& formSpec();

    // None of these control pointers has an initial value here, so the constructor must set them
    // before other code reads them.
    QGroupBox* GB_MANDANTDATEN;
    SLESTANDARD* SE_MANDANTNAME;
    CMBSTANDARD* CB_BW;
    QGroupBox* RBG_NEU;
    QRadioButton* RB_MANDANT;
    QRadioButton* RB_KEINE;
    QGroupBox* GB_NUTZER;
    SLESTANDARD* SE_LOGINNAME;
    QCheckBox* CHB_B1;
    QCheckBox* CHB_B2;
    QCheckBox* CHB_B3;
    QCheckBox* CHB_B4;
    QCheckBox* CHB_B5;
    QCheckBox* CHB_B6;
    // The ending _BUTTON keeps the pointer apart from the page method PB_ANDERSMANDANT, which
    // would otherwise hide it in the derived class.
    QPushButton* PB_ANDERSMANDANT_BUTTON;
    QPushButton* PB_NEUMANDANT_BUTTON;
    QPushButton* PB_DELETEMANDANT_BUTTON;
    QPushButton* PB_ANDERSNUTZER_BUTTON;
    QPushButton* PB_NEUNUTZER_BUTTON;
    QLabel* FT_MANDANT;
    QPushButton* PB_DELETENUTZER_BUTTON;
    QLabel* FT_STATUSNR;
    QLabel* FT_BW;
    QLabel* FT_LOGINNAME;
    QLabel* FT_ID;
    QPushButton* PB_OPENMANDANT_BUTTON;
    QRadioButton* RB_COPYNEU;
    QRadioButton* RB_COPYALT;
    QRadioButton* RB_ORGINAL;
    QGroupBox* RBG_OPEN;
    QGroupBox* GB_BERECHTIGUNG;
    QPushButton* PB_COPYDAT_BUTTON;
    STDBBROWSER* BB_NUTZER;
    STDBBROWSER* BB_MANDANT;
    QLabel* FT_STATUS;
    QLabel* FT_NR;
    QLabel* FT_NUTZERID;

    // Builds a new list on each call, in the order B1 to B6, so index 0 is CHB_B1 and index 5 is
    // CHB_B6.
    QList<QCheckBox*> rightsBoxes() const { return {CHB_B1, CHB_B2, CHB_B3, CHB_B4, CHB_B5, CHB_B6}; }
};

class TAB_MANDANTDATEN : public TAB_MANDANTDATEN_FRM,
                         public BROWSEROWNER,
                         public PageRecordProtocol {
    Q_OBJECT
public:
    explicit TAB_MANDANTDATEN(TABDW_STANDARD* owner);

    void SHOW() override;
    void CELLSELECT(BBROWSER* grid) override;
    void FILL_BBMANDANT();
    void SELECT_BBMANDANT(quint32 recNo);
    void FILL_BBNUTZER();
    void SELECT_BBNUTZER(quint32 recNo);
    void FILL_NUTZERDAT(qint64 recNo);
    void GOTOP() override;
    void GOBOTTOM() override;
    void SKIPNEXT() override;
    void SKIPPREVIOUS() override;
    void ZOOMFONT() override;
    void FILEREPORT(bool lPreview) override;
    void FILEREPORT(bool lPreview, const QString& cTitel);

    // Buttons; those that switch the client may end this page's window.
    void PB_NEUMANDANT();
    void PB_ANDERSMANDANT();
    void PB_DELETEMANDANT();
    void PB_OPENMANDANT();
    void PB_COPYDAT();
    void PB_NEUNUTZER();
    void PB_ANDERSNUTZER();
    void PB_DELETENUTZER();

    QList<BARRAYCOLUMN> AMANDANTSTRUKTUR;
    QList<BARRAYCOLUMN> ANUTZERSTRUKTUR;
    QString CBASISWE() const { return m_clients.CBASISWE(); }
    // The reference points into this page and must not be kept beyond its lifetime.
    const masterdata::ClientService& clients() const { return m_clients; }
    const masterdata::UserService& users() const { return m_users; }
    double zoomedSize() const { return m_zoomSize; }

private:
    masterdata::ClientDraft clientDraft() const;
    masterdata::UserDraft userDraft() const;
    // CB_BW and both lists from the tables now open, the open client chosen.
    void readTables();
    void showClientRow();
    void showUserRow();
    void bindClients();
    void bindUsers();
    // Static, so it works from the column structure passed in and needs no page.
    static QList<QVariantList> reportColumns(const QList<BARRAYCOLUMN>& structure);

    masterdata::ClientService m_clients;
    masterdata::UserService m_users;
    // Null at first, so code that can run before the lists are bound has to test it.
    BARRAYSERVER* m_clientRows = nullptr;
    BARRAYSERVER* m_userRows = nullptr;
    bool m_binding = false;
    QString m_folder; // the data folder the lists were read from
    double m_zoomSize = 8;
};
