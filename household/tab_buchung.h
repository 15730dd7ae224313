#pragma once
// The booking entry page: the entry form above a grid of bookings. It is the
// common base of the journal, scheduled-bookings and automatic-bookings
// pages; each binds the grid to its own table and brings its own "Buchen"
// and "Ändern". The rules of posting and changing live in BookingService;
// the page hands it a BookingDraft read from its controls (DRAFT()).
#include "framework/controlsfwd.h"
#include "framework/tabstandard.h"
#include "household/bookingservice.h"
#include "platform/ui/bbrowser.h"

#include <QBrush>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>

// The generated form: the 66 controls of the dialog resource, one member each.
class TAB_BUCHUNG_FRM : public STDDTAWINDOW {
    Q_OBJECT
public:
    explicit TAB_BUCHUNG_FRM(TABDW_STANDARD* oOwner, QWidget* parent = nullptr);
    static const ui::FormSpec& formSpec();

    // The font size the zoom applied last (starts at 8).
    double nFontSize() const { return appliedFontSize(); }

    CMBSTANDARD* oDCCB_HGRUPPE;
    CMBSTANDARD* oDCCB_UGRUPPE;
    CMBSTANDARD* oDCCB_BEMERK;
    SLESTANDARD* oDCSE_MENGE;
    CMBSTANDARD* oDCCB_ME;
    CMBSTANDARD* oDCCB_STEUERHG;
    CMBSTANDARD* oDCCB_STEUERUG;
    CMBSTANDARD* oDCCB_KONTOHG;
    CMBSTANDARD* oDCCB_KONTOUG;
    CMBSTANDARD* oDCCB_EMPFANG;
    CMBSTANDARD* oDCCB_BELEGART2;
    SLESTANDARD* oDCSE_BELEG2;
    CMBSTANDARD* oDCCB_BELEGART;
    SLESTANDARD* oDCSE_BELEG;
    QLabel* oDCSE_SUMME2;
    SLESTANDARD* oDCSE_SUMME;
    SLESTANDARD* oDCSE_BETRAG;
    QDateEdit* oDCDP_DATUM;
    QPushButton* oCCPB_BUCHEN;
    QPushButton* oCCPB_ANDERS;
    QRadioButton* oDCRB_AUSGABEN;
    QRadioButton* oDCRB_EINNAHMEN;
    QRadioButton* oDCRB_UMBUCHUNG;
    QCheckBox* oDCCHB_AFA;
    QCheckBox* oDCCHB_SPLITTING;
    QCheckBox* oDCCHB_BUCHART;
    SLESTANDARD* oDCSE_ND;
    QPushButton* oCCPB_FINDDATUM;
    QPushButton* oCCPB_REST;
    QPushButton* oCCPB_FINDBELEG;
    QPushButton* oCCPB_NEUME;
    QPushButton* oCCPB_NEUBELEG;
    QPushButton* oCCPB_BEMALL;
    QPushButton* oCCPB_BEMNEU;
    QPushButton* oCCPB_EMPALL;
    QPushButton* oCCPB_EMPNEU;
    QLabel* oDCFT_SALDO;
    QLabel* oDCFT_BELEGART;
    QLabel* oDCFT_BETRAG;
    QLabel* oDCFT_BELEGART2;
    QLabel* oDCFT_AFA;
    QLabel* oDCFT_MENGE;
    QLabel* oDCFT_BUCHART;
    QLabel* oDCFT_SUMME2;
    QLabel* oDCFT_SUMME;
    QLabel* oDCFT_HAUPTGRUPPE;
    QLabel* oDCFT_UNTERGRUPPE;
    QLabel* oDCFT_SACHKONTO;
    QLabel* oDCFT_STEUERKONTO;
    QLabel* oDCFT_FINANZKONTO;
    QLabel* oDCFT_DATUM;
    QLabel* oDCFT_BEMERKUNG;
    QLabel* oDCFT_EMPFANG;
    QLabel* oDCFT_VOM;
    QLabel* oDCFT_ZUM;
    QLabel* oDCFT_SALDOTEXT;
    QLabel* oDCFT_BA;
    QLabel* oDCFT_BELART;
    QLabel* oDCFT_ME;
    QLabel* oDCFT_LISTE;
    QLabel* oDCFT_VOMFK;
    QLabel* oDCFT_SALDO2;
    QLabel* oDCFT_SALDOTEXT2;
    QLabel* oDCFT_LETZTERSALDO;
    STDBBROWSER* oDCBB_BUCHDAT;
    QLabel* oDCFT_AFA1;
};

class TAB_BUCHUNG : public TAB_BUCHUNG_FRM,
                    public BROWSEROWNER,
                    public PageNavigation,
                    public PageZoomFont,
                    public PageGoto {
    Q_OBJECT
public:
    explicit TAB_BUCHUNG(TABDW_STANDARD* oOwner, QWidget* parent = nullptr);
    ~TAB_BUCHUNG() override;

    // Record count of the bookings table when split mode was switched on.
    std::uint32_t nSplitLastRec = 0;

    // ---- set-up and zoom ----
    void FILL_ME(const std::optional<QString>& cME = std::nullopt);
    void ZOOMFONT() override;

    // ---- kinds and modes ----
    void BUTTONCLICK(QAbstractButton* oControl);
    void SETAUSGABEN();
    void SETEINNAHMEN();
    void SETUMBUCHUNG();
    void SETSPLITTING(bool lOn);
    void SETAFA(bool lOn);
    void PB_NEUBELEG();
    void NEUSCOPE(std::optional<std::uint32_t> nRecno = std::nullopt);

    // ---- selection reactions ----
    QString BUCHART() const;
    // A selection in a combo box; `changed`: the selection changed its value.
    void LISTBOXSELECT(QComboBox* oControl, bool changed);
    void SETAUSEIN(const QString& cBA);
    void FILLBEMERK(const QString& cBA);
    void FILLKMSTAND(const QString& cHG, const QString& cUG);
    void CHBAFATEXT();

    // ---- voucher numbers ----
    void SETNEUBELEG(bool lVomKonto, bool lMeldung);
    void SETBELEGSUMME(std::uint32_t nRecno);

    // ---- balances and transfer currency ----
    void LETZTERSALDO(const std::optional<QString>& cKto);
    void LETZTERSALDO2(const std::optional<QString>& cKto);
    void SETWEUMBUCH();
    void SETWEWECHSEL();

    // ---- loading a booking ----
    void CELLSELECT(BBROWSER* oBrowser) override;
    void FILLBUCHUNGSDATEN();
    void FILL_BUCHUNGSDATEN(const QString& cBA);
    void FILL_UMBUCHUNGSDATEN(int nTabelle);
    void FILL_WEWECHSELDATEN();

    // ---- field events ----
    void EDITFOCUSCHANGE(QWidget* oControl, bool lGotFocus);
    void EDITCHANGE(QWidget* oControl);
    void DATETIMESELECTIONCHANGED();
    void SETPB_BUCHEN();

    // ---- checks (on the booking service, from the form) ----
    Money REST(const QString& cBA);

    // ---- buttons and navigation ----
    void PB_BEMALL();
    void PB_BEMNEU();
    void PB_EMPALL();
    void PB_EMPNEU();
    void PB_FINDBELEG();
    void PB_FINDDATUM();
    void PB_NEUME();
    void PB_REST();
    void GOTOP() override;
    void GOBOTTOM() override;
    void SKIPNEXT() override;
    void SKIPPREVIOUS() override;
    void GOTO(int nRecno) override;

    // ---- defaults ----
    void VORGABEWERT(const QString& cBA);

    // ---- the form as the booking service reads it ----
    BookingDraft DRAFT() const;

    // ---- helpers for the pages ----
    // Value of a combo box: the stored value of the selected entry, none
    // when no entry is selected.
    static std::optional<QString> value(const QComboBox* combo);
    // Selects the entry of `value` (an editable box shows the text when no
    // entry matches).
    static void setValue(QComboBox* combo, const QString& value);
    // The user's choice of an entry: selects it and runs the reaction.
    void CHOOSE(QComboBox* combo, const QString& value);
    // Amount text of an edit field: two decimals, decimal comma, no blanks.
    static QString amountText(Money m);
    static QString amountText(double x);
    // The numeric value of a field's text (0 when it is no number).
    static double numberOf(const QString& text);
    // The grid's server is the client's bookings table.
    bool gridShowsJournal() const;
    // The page is the journal page (class TAB_BUCHUNGEN).
    bool isJournalPage() const;
    table::DBSERVER* gridServer() const;
    // While a posting or a change runs, grid events load nothing.
    bool isBusy() const { return m_busy > 0; }

protected:
    class BusyGuard {
    public:
        explicit BusyGuard(TAB_BUCHUNG* page) : m_page(page) { ++m_page->m_busy; }
        ~BusyGuard() { --m_page->m_busy; }

    private:
        TAB_BUCHUNG* m_page;
    };
    BookingService& service();
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Colours and selects the kind buttons for "A", "E", "U"; none for "W".
    void colourKindButtons(const QString& cBA);
    void showBalance(QLabel* text, QLabel* saldo, const std::optional<QString>& cKto);
    // The to-currency amount from the from-amount; none without a proposal.
    std::optional<double> convertTransfer(double amount, const QString& fromWE, const QString& toWE) const;
    // Sets the date without it counting as the user's change.
    void setDate(const QDate& date);
    // Loads the grid's row again when the form is still as loaded, so it
    // shows the booking as stored now; what was typed stays.
    void reloadUntouchedForm();
    void fillFromHalf(table::DBSERVER& s, bool outgoing, bool transfer, QString& we);

private:
    void wireEvents();
    void onComboIndexChanged(QComboBox* combo);
    void onComboActivated(QComboBox* combo);

    BookingService m_service;
    int m_busy = 0;
    // Value of each combo box before the last change of its selection.
    QHash<QComboBox*, QString> m_before;
    QHash<QComboBox*, QString> m_current;
    QPointer<QComboBox> m_pendingChange;
    // What the to-amount of a transfer was last set from (loaded or
    // converted): it is converted again only when one of these changes.
    struct ConversionBasis {
        QString from, to, betrag;
        bool valid = false;
    } m_conv;
    bool m_dateSetting = false;
    // The form as FILLBUCHUNGSDATEN left it.
    BookingDraft m_formAsLoaded;
};

// Named for the form and its tests.
inline constexpr char kFS_C24[] = "FS_C24";

// A grid column from a related table: `server` opened in `order`, related
// to the grid's `main` server on `relationFields`, showing "Benennung".
// Left out (server empty) when the table cannot be opened.
void openRelatedColumn(BBROWSER* grid, table::DBSERVER& main, std::unique_ptr<table::DBSERVER>& server,
                       const QString& serverClass, const QString& order, const QStringList& relationFields,
                       const QString& caption);
// The columns a bookings grid shows after its own: finance account, account
// group and sub-group from their tables, the `plain` fields, the payee, then
// the tax account; the fields are those of the grid's table.
struct BookingColumns {
    table::Field kto, ba, hg, ug, stkz, eaName;
    QList<table::Field> plain;
    QString finCaption, taxCaption;
};
void openBookingColumns(BBROWSER* grid, table::DBSERVER& main, const BookingColumns& columns,
                        std::unique_ptr<table::DBSERVER>& finug, std::unique_ptr<table::DBSERVER>& hgdb,
                        std::unique_ptr<table::DBSERVER>& ugdb, std::unique_ptr<table::DBSERVER>& stug);
// Takes `grid` off its servers: `main` drops its relations, then it and the
// related servers close.
void closeGridServers(BBROWSER* grid, const std::unique_ptr<table::DBSERVER>& main,
                      std::initializer_list<const std::unique_ptr<table::DBSERVER>*> related);
