#pragma once
// "Buchungsdaten Betrag suchen": all bookings of the client in a grid ordered
// by booking kind and amount; the dialog jumps to the first or last booking of
// a kind and amount and hands the chosen record number back in gnFindRecNo.
#include "framework/controlsfwd.h"
#include "platform/ui/bbrowser.h"
#include "platform/ui/forms.h"

#include <memory>

class DLG_FIND_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit DLG_FIND_FRM(QWidget* owner = nullptr, const QVariant& extra = {});
    static const ui::FormSpec& formSpec();

protected:
    CMBSTANDARD* m_CB_BA;
    SLESTANDARD* m_SE_FIND;
    STDBBROWSER* m_BB_EADB;
};

class DLG_FIND : public DLG_FIND_FRM, public BROWSEROWNER {
    Q_OBJECT
public:
    // Kind "A", "E" or "U" and the amount as typed (an expense is searched negated).
    DLG_FIND(QWidget* owner, const QString& kind, double amount);
    ~DLG_FIND() override;

    void PB_ERSTER();
    void PB_LETZTER();
    void PB_AUSWAHL();
    void PB_ABBRUCH();
    void CELLSELECT(BBROWSER* grid) override;
    void FINDLETZTER(const QString& kind, double amount);
    void FINDERSTER(const QString& kind, double amount);

    // The seek key: the kind and the (for "A" negated) amount as the index
    // tag BABETRAG writes it: 12 characters, 2 decimals, decimal point.
    static QString searchKey(const QString& kind, double amount);
    // The number in a search field ("12,5", "1.234,50"); 0 when it is none.
    static double amountOf(const QString& text);

    table::DBSERVER* bookings() const { return m_ea.get(); }

protected:
    void done(int result) override;

private:
    QString fieldKind() const;
    void seek(const QString& kind, double amount);
    void closeServers();

    std::unique_ptr<table::DBSERVER> m_ea;
    std::unique_ptr<table::DBSERVER> m_ug;
    std::unique_ptr<table::DBSERVER> m_fin;
};
