/*
 * Runs the savings, bank-annuity and loan pages, from the typed fields through the calculation to
 * the payment list. Each INIT loads the stored texts into the fields and ends in a button handler,
 * so a page opens with a first calculation. On the savings page a handler packs the fields into a
 * SparEingabe, lets a solve check and compute it, writes the answer into its field and rebuilds
 * the list. The list reads the fields again, so the fields carry the values from step to step. The
 * other two pages inherit their solve handlers from the base class.
 */
#include "calculator/seiten.h"

#include "calculator/einstellungen.h"
#include "calculator/sparrechnung.h"
#include "core/codetexte.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"
#include "framework/slestandard.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The stored texts of a page, defaults written back where a key is empty.
calc::SeitenTexte storedTexts(calc::Seite seite)
{
    // APP::START sets goIniDatei to null once the dialog is gone; without a file a page gets
    // default-constructed texts.
    if (!goIniDatei)
        return {};
    return calc::leseSeite(*goIniDatei, seite);
}

} // namespace

// ---- savings ----

DLG_TABSPAREN::DLG_TABSPAREN(QWidget* oOwner, const QVariant& uExtra)
    : DLG_TABFINANZDAT(calc::Seite::Sparen, oOwner, uExtra)
{
}

void DLG_TABSPAREN::INIT()
{
    DLG_TABFINANZDAT::INIT();
    // The shared layout is relabelled for saving: the RESTSCHULD field holds the start capital and
    // the KAPITAL field the end capital, the reverse of the bank-annuity page.
    oDCFT_RESTSCHULD->setText(QStringLiteral("Anfangskapital"));
    oDCPB_KAPITAL->setText(QStringLiteral("Endkapital"));
    SETZAHLUNG(QStringLiteral("Sparen"));
    const calc::SeitenTexte t = storedTexts(calc::Seite::Sparen);
    oDCSE_ZINSSATZ->setText(t.zinssatz);
    oDCSE_LAUFZEIT->setText(t.laufzeit);
    oDCSE_RATE->setText(t.rate);
    oDCSE_RESTSCHULD->setText(t.rest);
    SETZAHLUNGNEU();
    // Must follow the setText calls, since it reads the fields. The end capital is not loaded
    // above because it is the result computed here.
    PB_KAPITAL();
}

void DLG_TABSPAREN::FILL_LVCLISTE()
{
    FILL_LVCOLUMN(oDCLV_DATEN, calc::spaltenSparen(zahlung()));
}

void DLG_TABSPAREN::FILL_LVIZEILE(const calc::ListenZeile& zeile)
{
    // Wraps the single row in a list of its own, so it takes the same display path as a full list.
    showRows(calc::Zahlungsliste{{zeile}});
}

void DLG_TABSPAREN::FILL_LVILISTE(bool save)
{
    oDCLV_DATEN->DELETEALL();
    // The columns depend on the payment mode, so they are taken down and built anew together with
    // the rows.
    DELETE_LVCOLUMN(oDCLV_DATEN);
    FILL_LVCLISTE();
    // The inputs are held in locals before anything is displayed, so ANZEIGEWERTE and SAVESPAREN
    // both get the numbers read at this point.
    const double p = wert(oDCSE_ZINSSATZ);
    const double D = wert(oDCSE_LAUFZEIT);
    const double R = wert(oDCSE_RATE);
    const double A = wert(oDCSE_RESTSCHULD);
    const calc::Zahlungsliste l = listeAusFeldern();
    // A term outside 0 to 100 years: no rows, the fields stay as they are.
    if (!l.gueltig)
        return;
    showRows(l);
    ANZEIGEWERTE(l.ende, p, D, R, A);
    ANZEIGEZINSWERTE(l.zinsen, l.zinseszins);
    // The plain override passes false, and so does PB_ZINSSATZ through the rate solve's save flag;
    // neither stores the inputs.
    if (save)
        SAVESPAREN(p, D, R, A);
    focusFirstItem();
}

calc::Zahlungsliste DLG_TABSPAREN::listeAusFeldern() const
{
    // The order here is start capital, payment, rate, term, while listeBankrente and listeKredit
    // take capital, rate, term, payment. All are doubles, so a swapped pair would compile without
    // complaint.
    return calc::listeSparen(zahlung(), wert(oDCSE_RESTSCHULD), wert(oDCSE_RATE), wert(oDCSE_ZINSSATZ),
                             wert(oDCSE_LAUFZEIT), oDCCHB_NURJAHR->isChecked());
}

calc::SparEingabe DLG_TABSPAREN::eingabe() const
{
    calc::SparEingabe in;
    in.zahlung = zahlung();
    in.A = wert(oDCSE_RESTSCHULD);
    in.R = wert(oDCSE_RATE);
    in.p = wert(oDCSE_ZINSSATZ);
    in.D = wert(oDCSE_LAUFZEIT);
    in.K = wert(oDCSE_KAPITAL);
    return in;
}

void DLG_TABSPAREN::PB_KAPITAL()
{
    // The check leaves K out, because the end capital is what the list is about to produce.
    const QString error = calc::sparKapitalPruefung(eingabe());
    if (!error.isEmpty()) {
        refuse(error);
        return;
    }
    FILL_LVILISTE(true);
    calc::setTextFarbe(oDCSE_KAPITAL, 4);
}

void DLG_TABSPAREN::PB_RATE()
{
    const calc::SparErgebnis r = calc::sparRate(eingabe());
    if (!r.ok()) {
        refuse(r.error);
        return;
    }
    // The solved payment has to be in its field before the rebuild, because FILL_LVILISTE takes
    // its numbers from the fields and not from r.
    oDCSE_RATE->setText(calc::zahlText(r.value, 2));
    FILL_LVILISTE(r.save);
    calc::setTextFarbe(oDCSE_RATE, 4);
}

void DLG_TABSPAREN::PB_LAUFZEIT()
{
    const calc::SparErgebnis r = calc::sparLaufzeit(eingabe());
    if (!r.ok()) {
        refuse(r.error);
        return;
    }
    // Three decimals keep the solve's step of 0.001 years; at two, a term of 14.207 would reach
    // the list as 14.21.
    oDCSE_LAUFZEIT->setText(calc::zahlText(r.value, 3));
    FILL_LVILISTE(r.save);
    calc::setTextFarbe(oDCSE_LAUFZEIT, 4);
}

void DLG_TABSPAREN::PB_ZINSSATZ()
{
    const calc::SparErgebnis r = calc::sparZinssatz(eingabe());
    if (!r.ok()) {
        refuse(r.error);
        return;
    }
    oDCSE_ZINSSATZ->setText(calc::zahlText(r.value, 3));
    FILL_LVILISTE(r.save);
    calc::setTextFarbe(oDCSE_ZINSSATZ, 4);
}

// ---- bank annuity ----

DLG_TABBANKRENTE::DLG_TABBANKRENTE(QWidget* oOwner, const QVariant& uExtra)
    : DLG_TABFINANZDAT(calc::Seite::Bankrente, oOwner, uExtra)
{
}

void DLG_TABBANKRENTE::INIT()
{
    DLG_TABFINANZDAT::INIT();
    oDCPB_KAPITAL->setText(QStringLiteral("Anfangskapital"));
    oDCFT_RESTSCHULD->setText(QStringLiteral("Endkapital"));
    SETZAHLUNG(QStringLiteral("Bankrente"));
    const calc::SeitenTexte t = storedTexts(calc::Seite::Bankrente);
    // On this page the capital is an input and is loaded; the remaining three stored values
    // follow, and PB_KAPITAL then starts the first calculation.
    oDCSE_KAPITAL->setText(t.kapital);
    oDCSE_ZINSSATZ->setText(t.zinssatz);
    oDCSE_LAUFZEIT->setText(t.laufzeit);
    oDCSE_RATE->setText(t.rate);
    SETZAHLUNGNEU();
    PB_KAPITAL();
}

void DLG_TABBANKRENTE::FILL_LVCLISTE()
{
    FILL_LVCOLUMN(oDCLV_DATEN, calc::spaltenBankrente(zahlung()));
}

void DLG_TABBANKRENTE::FILL_LVIZEILE(const calc::ListenZeile& zeile)
{
    showRows(calc::Zahlungsliste{{zeile}});
}

calc::Zahlungsliste DLG_TABBANKRENTE::listeAusFeldern() const
{
    return calc::listeBankrente(zahlung(), wert(oDCSE_KAPITAL), wert(oDCSE_ZINSSATZ), wert(oDCSE_LAUFZEIT),
                                wert(oDCSE_RATE), oDCCHB_NURJAHR->isChecked());
}

void DLG_TABBANKRENTE::FILL_LVILISTE()
{
    // Only the rows are cleared here; unlike the savings list, the columns stay. An invalid list
    // therefore leaves an empty table under its existing headings.
    oDCLV_DATEN->DELETEALL();
    const calc::Zahlungsliste l = listeAusFeldern();
    if (!l.gueltig)
        return;
    showRows(l);
    ANZEIGEZINSWERTE(l.zinsen, l.zinseszins);
    focusFirstItem();
}

// ---- loan ----

DLG_TABKREDIT::DLG_TABKREDIT(QWidget* oOwner, const QVariant& uExtra)
    : DLG_TABFINANZDAT(calc::Seite::Kredit, oOwner, uExtra)
{
}

void DLG_TABKREDIT::INIT()
{
    DLG_TABFINANZDAT::INIT();
    // This page uses the compound-interest field for the initial repayment, which FILL_LVILISTE
    // fills with a percentage.
    oDCFT_ZINSESZINS->setText(QStringLiteral("Anfangstilgung"));
    oDCCHB_TILGUNG->show();
    SETZAHLUNG(QStringLiteral("Kredit"));
    const calc::SeitenTexte t = storedTexts(calc::Seite::Kredit);
    oDCSE_KAPITAL->setText(t.kapital);
    oDCSE_ZINSSATZ->setText(t.zinssatz);
    oDCSE_LAUFZEIT->setText(t.laufzeit);
    // The rest debt was saved with the last result: no typed value.
    showEnde(t.rest);
    SETZAHLUNGNEU();
    PB_RATE();
}

void DLG_TABKREDIT::BUTTONCLICK(QObject* control)
{
    DLG_TABFINANZDAT::BUTTONCLICK(control);
    if (control == oDCCHB_TILGUNG) {
        if (oDCCHB_TILGUNG->isChecked()) {
            // Initial repayment and rest debt exclude each other as inputs: ticking the box opens
            // the first and locks the second, unticking swaps them back.
            oDCSE_ZINSESZINS->setReadOnly(false);
            oDCSE_RESTSCHULD->setReadOnly(true);
            calc::setTextFarbe(oDCSE_RESTSCHULD, 0);
            calc::setTextFarbe(oDCSE_ZINSESZINS, 1);
        } else {
            oDCSE_ZINSESZINS->setReadOnly(true);
            oDCSE_RESTSCHULD->setReadOnly(false);
            calc::setTextFarbe(oDCSE_RESTSCHULD, 1);
            calc::setTextFarbe(oDCSE_ZINSESZINS, 0);
        }
    } else if (control == oDCRB_EINMALIG) {
        // A one-off payment has no use for the repayment preset, so its controls disappear and the
        // read-only flags return to the unticked state, leaving the rest debt open for typing.
        oDCFT_ZINSESZINS->hide();
        oDCSE_ZINSESZINS->hide();
        oDCCHB_TILGUNG->hide();
        oDCCHB_TILGUNG->setChecked(false);
        oDCSE_ZINSESZINS->setReadOnly(true);
        oDCSE_RESTSCHULD->setReadOnly(false);
    } else {
        oDCFT_ZINSESZINS->show();
        oDCSE_ZINSESZINS->show();
        oDCCHB_TILGUNG->show();
    }
}

void DLG_TABKREDIT::FILL_LVCLISTE()
{
    FILL_LVCOLUMN(oDCLV_DATEN, calc::spaltenKredit(zahlung()));
}

void DLG_TABKREDIT::FILL_LVIZEILE(const calc::ListenZeile& zeile)
{
    showRows(calc::Zahlungsliste{{zeile}});
}

calc::Zahlungsliste DLG_TABKREDIT::listeAusFeldern() const
{
    return calc::listeKredit(zahlung(), wert(oDCSE_KAPITAL), wert(oDCSE_ZINSSATZ), wert(oDCSE_LAUFZEIT),
                             wert(oDCSE_RATE), oDCCHB_NURJAHR->isChecked());
}

void DLG_TABKREDIT::FILL_LVILISTE()
{
    oDCLV_DATEN->DELETEALL();
    const calc::Zahlungsliste l = listeAusFeldern();
    if (!l.gueltig)
        return;
    showRows(l);
    showEnde(calc::zahlText(l.ende, 2));
    oDCSE_ZINSESZINS->setText(calc::zahlText(l.tilgung, 2) + QStringLiteral(" %"));
    oDCSE_ZINSWERT->setText(calc::zahlText(l.zinsen, 2));
    focusFirstItem();
}
