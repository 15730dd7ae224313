/*
 * Offers two ways into the bookings by payee or remark. Choosing an entry runs NEUSCOPE, which
 * lets recherche::scopeFor turn the combo's key into a scope. Typing a text and pressing Find runs
 * PB_FIND, which first marks the matching bookings and then scopes the list to that mark within
 * the dates. Both pages share these methods and add their own combo entries and labels.
 */
#include "search/tab_recherche_text.h"

#include "framework/cmbstandard.h"
#include "framework/slestandard.h"
#include "framework/stdbbrowser.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

using recherche::PageKind;

namespace {

// A kind other than "A" gets the sender's label.
QString payeeLabel(const QString& kind)
{
    return kind == QLatin1String("A") ? QStringLiteral("Empfänger") : QStringLiteral("Absender");
}

} // namespace

// ---------------------------------------------------------------- common

TAB_RECHERCHE_FREITEXT::TAB_RECHERCHE_FREITEXT(TABDW_STANDARD* oOwner, PageKind kind) : TAB_RECHERCHE(oOwner, kind)
{
    setMethod(QStringLiteral("PB_FIND"), [this] { PB_FIND(); });
}

void TAB_RECHERCHE_FREITEXT::showTextSearch()
{
    CB_UGRUPPE->hide();
    SE_TEXTSUCHE->show();
    oDCPB_FIND->show();
}

void TAB_RECHERCHE_FREITEXT::NEUSCOPE()
{
    // The key of the second combo goes in as the text to look for, with group and account left
    // empty.
    const auto scope = recherche::scopeFor(
        {pageKind(), form::valueOf(CB_BA), {}, {}, form::valueOf(CB_HGRUPPE), fromDate(), toDate()});
    if (!scope)
        return;
    scopeTo(*scope);
    // The scope decides whether the date fields can be used; PB_FIND passes on the state set here.
    DP_VONDAT->setEnabled(scope->datesEnabled);
    DP_BISDAT->setEnabled(scope->datesEnabled);
}

void TAB_RECHERCHE_FREITEXT::PB_FIND()
{
    const QString text = rt::Upper(rt::AllTrim(SE_TEXTSUCHE->text()));
    if (text.isEmpty())
        return;
    FT_SUMME->clear();
    const QString d1 = rt::DTOS(fromDate());
    const QString d2 = rt::DTOS(toDate());
    // The marks must be written before the scope below is set, as it lists the bookings by them.
    runFilter(text);
    // DTOS gives dates as yyyymmdd, which sort correctly as text. With the mark in front, the year
    // 2024 runs from mark + "20240101" to mark + "20241231".
    const QString mark = recherche::markOf(markField());
    scopeTo({QStringLiteral("EAZS2"), mark + d1, mark + d2, DP_VONDAT->isEnabled()});
}

void TAB_RECHERCHE_FREITEXT::runFilter(const QString& text)
{
    const recherche::MarkResult r =
        recherche::markBookings({markField(), form::valueOf(CB_BA), text, FT_HGRUPPE->text()});
    // A failed save is reported, but runFilter returns normally and PB_FIND still sets the scope.
    if (!r.error.isEmpty())
        ui::Dialogs::instance().warning(this, QStringLiteral("Die Suchmarken konnten nicht gespeichert werden:\n") + r.error,
                                        QStringLiteral("Hinweis"));
}

// ---------------------------------------------------------------- payees

TAB_RECHERCHE_EMPABS::TAB_RECHERCHE_EMPABS(TABDW_STANDARD* oOwner) : TAB_RECHERCHE_FREITEXT(oOwner, PageKind::EmpAbs)
{
    setObjectName(QStringLiteral("TAB_RECHERCHE_EMPABS"));
    CB_UGRUPPE->hide();
    bindSorted(CB_BA, {{QStringLiteral("Ausgaben"), QStringLiteral("A")}, {QStringLiteral("Einnahmen"), QStringLiteral("E")}},
               0);
    form::selectValue(CB_BA, QStringLiteral("A"));
    FT_HGRUPPE->setText(QStringLiteral("Empfänger"));
    FILLEMPABS();
    setDates(earliestBooking(), rt::Today());
    FT_UGRUPPE->setText(QStringLiteral("Text bei Empfänger"));
    showTextSearch();
    NEUSCOPE();
}

void TAB_RECHERCHE_EMPABS::FILLEMPABS()
{
    const QString kind = form::valueOf(CB_BA);
    const QString label = payeeLabel(kind);
    QList<ComboEntry> entries = fillers::empfangAll(kind).entries;
    // The list must hold at least this one entry before removeFirst is called.
    entries.removeFirst(); // its blank entry
    entries = QList<ComboEntry>{{QStringLiteral("- alle ") + label + QStringLiteral(" -"), QStringLiteral("ALLE")},
                                {QStringLiteral("- ") + label + QStringLiteral(" ohne Nr. -"), QStringLiteral("OHNENR")},
                                {QStringLiteral("- ") + label + QStringLiteral(" mit Nr. -"), QStringLiteral("MITNR")},
                                {QStringLiteral("- ohne ") + label + QStringLiteral(" -"), QStringLiteral("OHNE")}}
              + entries;
    // The 4 is the number of fixed entries above, which stay ahead of the sorted payees; a further
    // fixed entry needs a higher number.
    bindSorted(CB_HGRUPPE, entries, 4);
}

void TAB_RECHERCHE_EMPABS::LISTBOXSELECT(QComboBox* control)
{
    if (control == CB_BA) {
        FILLEMPABS();
        // The label is more than display: runFilter hands its text to markBookings, so it has to
        // follow the kind.
        FT_HGRUPPE->setText(payeeLabel(form::valueOf(CB_BA)));
        FT_UGRUPPE->setText(QStringLiteral("Text bei ") + FT_HGRUPPE->text());
    } else if (control != CB_HGRUPPE) {
        return;
    }
    NEUSCOPE();
    BB_BUCHDAT->setFocus();
}

void TAB_RECHERCHE_EMPABS::SHOW()
{
    showPage(QStringLiteral("Recherche Empfänger/Absender"));
}

// ---------------------------------------------------------------- remarks

TAB_RECHERCHE_BEMERKUNG::TAB_RECHERCHE_BEMERKUNG(TABDW_STANDARD* oOwner)
    : TAB_RECHERCHE_FREITEXT(oOwner, PageKind::Bemerkung)
{
    setObjectName(QStringLiteral("TAB_RECHERCHE_BEMERKUNG"));
    FT_HGRUPPE->setText(QStringLiteral("Bemerkung"));
    FT_UGRUPPE->setText(QStringLiteral("Text in Bemerkung"));
    showTextSearch();
    bindSorted(CB_BA,
               {{QStringLiteral("Ausgaben"), QStringLiteral("A")},
                {QStringLiteral("Einnahmen"), QStringLiteral("E")},
                {QStringLiteral("Umbuchung"), QStringLiteral("U")}},
               0);
    // The kind is selected before FILLBEMERKUNG, which fetches the remarks for it; NEUSCOPE comes
    // after both, as it reads kind, remark and dates.
    form::selectValue(CB_BA, QStringLiteral("A"));
    setDates(earliestBooking(), rt::Today());
    FILLBEMERKUNG();
    NEUSCOPE();
    BB_BUCHDAT->setFocus();
}

void TAB_RECHERCHE_BEMERKUNG::FILLBEMERKUNG()
{
    QList<ComboEntry> entries = fillers::bemerkAll(form::valueOf(CB_BA)).entries;
    entries.removeFirst(); // its blank entry
    entries = QList<ComboEntry>{{QStringLiteral("- alle -"), QStringLiteral("-ALLE-")},
                                {QStringLiteral("- ohne -"), QStringLiteral("-OHNE-")}}
              + entries;
    // The 2 keeps the fixed entries "- alle -" and "- ohne -" on top.
    bindSorted(CB_HGRUPPE, entries, 2);
}

void TAB_RECHERCHE_BEMERKUNG::LISTBOXSELECT(QComboBox* control)
{
    // A new kind fetches its remarks and leaves the search text; choosing a remark clears the
    // text. Other combos are ignored.
    if (control == CB_BA)
        FILLBEMERKUNG();
    else if (control == CB_HGRUPPE)
        SE_TEXTSUCHE->clear();
    else
        return;
    NEUSCOPE();
    BB_BUCHDAT->setFocus();
}

void TAB_RECHERCHE_BEMERKUNG::SHOW()
{
    showPage(QStringLiteral("Recherche Bemerkung"));
}
