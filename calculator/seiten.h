#pragma once
// The three calculation pages of the calculator.
#include "calculator/dlg_tabfinanzdat.h"
#include "calculator/sparrechnung.h"

// Savings plan: end capital, payment, term or rate; the list is the calculation.
class DLG_TABSPAREN : public DLG_TABFINANZDAT {
    Q_OBJECT
public:
    explicit DLG_TABSPAREN(QWidget* oOwner = nullptr, const QVariant& uExtra = {});
    void INIT() override;

    void FILL_LVCLISTE() override;
    void FILL_LVILISTE() override { FILL_LVILISTE(false); }
    void FILL_LVILISTE(bool save);
    void FILL_LVIZEILE(const calc::ListenZeile& zeile);
    calc::Zahlungsliste listeAusFeldern() const override;

    void PB_KAPITAL() override;
    void PB_RATE() override;
    void PB_LAUFZEIT() override;
    void PB_ZINSSATZ() override;

private:
    calc::SparEingabe eingabe() const;
};

// Withdrawal plan at a bank.
class DLG_TABBANKRENTE : public DLG_TABFINANZDAT {
    Q_OBJECT
public:
    explicit DLG_TABBANKRENTE(QWidget* oOwner = nullptr, const QVariant& uExtra = {});
    void INIT() override;

    void FILL_LVCLISTE() override;
    void FILL_LVILISTE() override;
    void FILL_LVIZEILE(const calc::ListenZeile& zeile);
    calc::Zahlungsliste listeAusFeldern() const override;
};

// Annuity loan with the initial-repayment preset.
class DLG_TABKREDIT : public DLG_TABFINANZDAT {
    Q_OBJECT
public:
    explicit DLG_TABKREDIT(QWidget* oOwner = nullptr, const QVariant& uExtra = {});
    void INIT() override;

    void BUTTONCLICK(QObject* control) override;
    void FILL_LVCLISTE() override;
    void FILL_LVILISTE() override;
    void FILL_LVIZEILE(const calc::ListenZeile& zeile);
    calc::Zahlungsliste listeAusFeldern() const override;
};
