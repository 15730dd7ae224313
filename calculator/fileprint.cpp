// The printout of a calculation page's payment list.
#include "calculator/dlg_tabfinanzdat.h"

#include "framework/slestandard.h"
#include "platform/rt/numbers.h"
#include "platform/rt/settings.h"
#include "reports/rptlistview.h"

#include <QRadioButton>

#include <cmath>

namespace {

// Term and rate in their shortest form ("5", "10,5", "3,25").
QString kurzText(double value)
{
    QString t = rt::fixedText(value, 10);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    t.replace(QLatin1Char('.'), rt::settings().decimalSep);
    return t;
}

} // namespace

QString DLG_TABFINANZDAT::printTitle() const
{
    QString title = QStringLiteral("Talverona ");
    switch (seite()) {
    case calc::Seite::Sparen: title += QStringLiteral("Sparen"); break;
    case calc::Seite::Bankrente: title += QStringLiteral("Bankrente"); break;
    case calc::Seite::Kredit: title += QStringLiteral("Kredit"); break;
    }
    return title;
}

QString DLG_TABFINANZDAT::printSummary() const
{
    QString s;
    switch (seite()) {
    case calc::Seite::Sparen:
        if (wert(oDCSE_RESTSCHULD) > 0)
            s = QStringLiteral("Anfangskapital: ") + calc::betragText(wert(oDCSE_RESTSCHULD)) + QStringLiteral(" €,");
        break;
    case calc::Seite::Bankrente:
        s = QStringLiteral("Anfangskapital: ") + calc::betragText(wert(oDCSE_KAPITAL)) + QStringLiteral(" €,");
        break;
    case calc::Seite::Kredit:
        s = QStringLiteral("Kreditsumme: ") + calc::betragText(wert(oDCSE_KAPITAL)) + QStringLiteral(" €,");
        break;
    }
    s += QStringLiteral(" Zahlung: ") + calc::betragText(wert(oDCSE_RATE)) + QStringLiteral(" €, ");
    if (oDCRB_EINMALIG->isChecked())
        s += QStringLiteral("einmalig");
    else if (oDCRB_JAHR->isChecked())
        s += QStringLiteral("jährlich");
    else
        s += QStringLiteral("monatlich");
    s += QStringLiteral(", Laufzeit: ") + kurzText(wert(oDCSE_LAUFZEIT)) + QStringLiteral(" Jahre");
    s += QStringLiteral(", Zinssatz: ") + kurzText(wert(oDCSE_ZINSSATZ)) + QStringLiteral(" %");
    return s;
}

QList<ListViewColumn> DLG_TABFINANZDAT::printColumns() const
{
    QList<ListViewColumn> columns;
    const int unit = listViewCharWidth(oDCLV_DATEN);
    for (int n = 1; n <= oDCLV_DATEN->COLUMNCOUNT(); ++n) {
        const int chars = int(std::lround(double(oDCLV_DATEN->GETCOLUMN(n)->WIDTH()) / unit));
        // A hidden column stays out: a width of 0 would take the control's.
        columns.append({QString(), chars > 0 ? double(chars) : -1.0, 0, n});
    }
    return columns;
}

DLG_TABFINANZDAT& DLG_TABFINANZDAT::FILEPRINT()
{
    // The rows from the fields the header shows, even when they were
    // edited after the last computation; built in a list of their own, as
    // the printout changes nothing on the page, in its list or in the INI file.
    LISTVIEW rows;
    for (int n = 1; n <= oDCLV_DATEN->COLUMNCOUNT(); ++n) {
        const LISTVIEWCOLUMN* c = oDCLV_DATEN->GETCOLUMN(n);
        rows.ADDCOLUMN(c->WIDTH(), c->NAMESYM(), c->CAPTION(), c->ALIGNMENT());
    }
    if (const calc::Zahlungsliste l = listeAusFeldern(); l.gueltig)
        showRows(l, &rows);
    // The columns in the unit the page gave them; caption and alignment the control's.
    RPTLISTVIEW report(this, true, printColumns(), &rows, printTitle(), printSummary(), false);
    report.run();
    return *this;
}
