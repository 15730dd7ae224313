#pragma once
// The search window: bookings by finance, category and tax account, voucher,
// payee or payer and remark; one tab each.
#include "framework/tabdw_standard.h"

class TABDW_RECHERCHE : public TABDW_STANDARD {
    Q_OBJECT
public:
    explicit TABDW_RECHERCHE(ShellHost* oWindow);

    using TABDW_STANDARD::SHOW;
    // Selects the page's tab when a symbol is given; a voucher number goes to
    // the voucher page's search.
    void SHOW(const QString& symPage, const QVariant& cBeleg) override;

    // Enables the record navigation of the window's own menu, or of the shell's.
    void ACTIVATE();

    // Presets of the analyses: the page gets the values in order, then its
    // tab is selected (a page not yet created is created first).
    void VORGABEWERTSK(const QVariantList& values);
    void VORGABEWERTSTK(const QVariantList& values);
    void VORGABEWERTFK(const QVariantList& values);

private:
    void preset(const QString& symPage, const QVariantList& values);
};

// The page classes of the search window's tabs.
void registerSearchPages();

// The shell commands of the search (OPENRECHERCHE, its pages and the presets
// SELECTRECHERCHESK, SELECTRECHERCHESTK, SELECTRECHERCHEFK).
void registerSearchCommands();
