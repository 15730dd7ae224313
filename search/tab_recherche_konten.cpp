/*
 * Turns the choices on three account pages into a scope for the booking list. A chosen combo entry
 * goes through LISTBOXSELECT, where kindChosen or groupChosen can refill the combos that depend on
 * it, and then to NEUSCOPE, which passes kind, group, account and dates to recherche::scopeFor.
 * VORGABEWERT ends in the same NEUSCOPE with values from another window. Kind, group and sub-group
 * have to be set in that order, since the entries of one combo can depend on the one before.
 */
#include "search/tab_recherche_konten.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "framework/cmbstandard.h"
#include "framework/stdbbrowser.h"
#include "household/tab_buchungen.h"
#include "search/recherchedruck.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"

#include <QDateEdit>
#include <QLabel>

using recherche::PageKind;

namespace {

const QString kAlle = QStringLiteral("alle");

// Gives an empty text for a missing position and for a value that is not a QString, so an int 2024
// counts as not given.
QString textArg(const QVariantList& values, int i)
{
    if (i >= values.size())
        return QString();
    const QVariant& v = values.at(i);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// A QDate is taken as it is, other values go through their text and CTOD; a missing position gives
// an invalid date.
QDate dateArg(const QVariantList& values, int i)
{
    if (i >= values.size())
        return QDate();
    const QVariant& v = values.at(i);
    return v.typeId() == QMetaType::QDate ? v.toDate() : rt::CTOD(v.toString());
}

bool isAll(const QString& value)
{
    return rt::Empty(value) || rt::AllTrim(value) == kAlle;
}

} // namespace

// ---------------------------------------------------------------- common

TAB_RECHERCHE_KONTO::TAB_RECHERCHE_KONTO(TABDW_STANDARD* oOwner, PageKind kind) : TAB_RECHERCHE(oOwner, kind) {}

// Compares the visible text, not the key, so the fixed entry must read exactly as kAlle.
bool TAB_RECHERCHE_KONTO::showsAll(const QComboBox* combo)
{
    return combo->currentIndex() < 0 || combo->currentText() == kAlle;
}

void TAB_RECHERCHE_KONTO::enableSubGroups(bool on)
{
    CB_UGRUPPE->setEnabled(on);
    FT_UGRUPPE->setEnabled(on);
}

// Puts "alle" with an empty key in front; the 1 tells bindSorted to leave that one entry ahead of
// the sorted names.
void TAB_RECHERCHE_KONTO::bindSubGroups(QList<ComboEntry> entries)
{
    entries.prepend({kAlle, QString()});
    bindSorted(CB_UGRUPPE, entries, 1);
    enableSubGroups(true);
}

// The hooks run before NEUSCOPE, while m_kind and m_group still hold the previous choice, so a
// page can tell a real change from picking the same entry again.
void TAB_RECHERCHE_KONTO::LISTBOXSELECT(QComboBox* control)
{
    if (control == CB_BA)
        kindChosen();
    else if (control == CB_HGRUPPE)
        groupChosen();
    NEUSCOPE();
    BB_BUCHDAT->setFocus();
}

void TAB_RECHERCHE_KONTO::NEUSCOPE()
{
    // Group and account stay empty for "alle", and an account counts only inside a chosen group:
    // group "03" with sub-group "alle" searches the whole of "03".
    recherche::ScopeChoice c{pageKind(), form::valueOf(CB_BA), {}, {}, {}, fromDate(), toDate()};
    if (!showsAll(CB_HGRUPPE)) {
        c.group = form::valueOf(CB_HGRUPPE);
        if (!showsAll(CB_UGRUPPE))
            c.account = form::valueOf(CB_UGRUPPE);
    }
    m_kind = form::valueOf(CB_BA);
    m_group = form::valueOf(CB_HGRUPPE);
    if (const auto scope = recherche::scopeFor(c))
        scopeTo(*scope);
}

// ---------------------------------------------------------------- finance

TAB_RECHERCHE_FINKONTO::TAB_RECHERCHE_FINKONTO(TABDW_STANDARD* oOwner)
    : TAB_RECHERCHE_KONTO(oOwner, PageKind::Finanzkonto)
{
    setObjectName(QStringLiteral("TAB_RECHERCHE_FINKONTO"));
    FILLCB_BA();
    // The blank key stands for all kinds. Dates, groups and scope wait for SHOW or VORGABEWERT.
    form::selectValue(CB_BA, QStringLiteral(" "));
    enableSubGroups(false);
}

void TAB_RECHERCHE_FINKONTO::FILLCB_BA()
{
    bindSorted(CB_BA,
               {{QStringLiteral("alle Buchungsarten"), QStringLiteral(" ")},
                {QStringLiteral("Ausgaben"), QStringLiteral("A")},
                {QStringLiteral("Einnahmen"), QStringLiteral("E")},
                {QStringLiteral("Umbuchung"), QStringLiteral("U")},
                {QStringLiteral("Währungswechsel"), QStringLiteral("W")}},
               0);
}

void TAB_RECHERCHE_FINKONTO::SHOW()
{
    // An empty group combo marks a page that is not set up yet. If VORGABEWERT ran first, the
    // groups are filled and its choice survives; a later SHOW keeps the user's choice in the same
    // way.
    if (setPageCaption(QStringLiteral("Recherche Finanzkonten")) && CB_HGRUPPE->currentText().isEmpty()) {
        FILLFINHG();
        setDates(earliestBooking(), rt::Today());
        NEUSCOPE();
    }
    show();
}

void TAB_RECHERCHE_FINKONTO::FILLFINHG()
{
    QList<ComboEntry> groups = fillers::finHG().entries;
    groups.prepend({kAlle, QString()});
    bindSorted(CB_HGRUPPE, groups, 1);
}

void TAB_RECHERCHE_FINKONTO::FILLCB_UGRUPPE()
{
    CB_UGRUPPE->clear();
    if (showsAll(CB_HGRUPPE)) {
        enableSubGroups(false);
        return;
    }
    const QString g = form::valueOf(CB_HGRUPPE);
    QList<ComboEntry> accounts;
    if (goFinUGDB) {
        goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
        // Under the order FinHGUG the accounts of a group lie together, so SEEK finds the first
        // and the loop ends at the first record of another group. Without goFinUGDB just "alle" is
        // offered.
        for (bool ok = goFinUGDB->SEEK(g); ok && !goFinUGDB->EoF(); goFinUGDB->SKIP()) {
            if (goFinUGDB->FIELDGET(fld::FinUG::HG).toString() != g)
                break;
            accounts.append({rt::Trim(goFinUGDB->FIELDGET(fld::FinUG::Benennung).toString()),
                             goFinUGDB->FIELDGET(fld::FinUG::UG).toString()});
        }
    }
    bindSubGroups(accounts);
}

// Expects kind, group, account, from-date and to-date in this order. A kind that is empty or not
// in the combo becomes the blank key for all kinds.
void TAB_RECHERCHE_FINKONTO::VORGABEWERT(const QVariantList& values)
{
    const QString kind = textArg(values, 0);
    const QString group = textArg(values, 1);
    const QString account = textArg(values, 2);
    if (!form::selectValue(CB_BA, rt::Empty(kind) ? QStringLiteral(" ") : kind))
        form::selectValue(CB_BA, QStringLiteral(" "));
    setDates(dateArg(values, 3), dateArg(values, 4));
    if (!isAll(group)) {
        if (CB_HGRUPPE->currentText().isEmpty())
            FILLFINHG();
        form::selectValue(CB_HGRUPPE, group);
        FILLCB_UGRUPPE();
        if (!rt::Empty(account))
            form::selectValue(CB_UGRUPPE, account);
    } else {
        if (CB_HGRUPPE->currentText().isEmpty())
            FILLFINHG();
        CB_HGRUPPE->setCurrentIndex(0);
        FILLCB_UGRUPPE();
    }
    NEUSCOPE();
}

// ---------------------------------------------------------------- category

TAB_RECHERCHE_SACHKONTO::TAB_RECHERCHE_SACHKONTO(TABDW_STANDARD* oOwner)
    : TAB_RECHERCHE_KONTO(oOwner, PageKind::Sachkonto)
{
    setObjectName(QStringLiteral("TAB_RECHERCHE_SACHKONTO"));
    FILLCB_BA();
    form::selectValue(CB_BA, QStringLiteral("A"));
    FILLHGRUPPE();
    setDates(earliestBooking(), rt::Today());
    enableSubGroups(false);
    NEUSCOPE();
}

void TAB_RECHERCHE_SACHKONTO::FILLCB_BA()
{
    bindSorted(CB_BA, {{QStringLiteral("Ausgaben"), QStringLiteral("A")}, {QStringLiteral("Einnahmen"), QStringLiteral("E")}},
               0);
}

void TAB_RECHERCHE_SACHKONTO::SHOW()
{
    showPage(QStringLiteral("Recherche Sachkonten"));
}

void TAB_RECHERCHE_SACHKONTO::FILLHGRUPPE()
{
    bindSorted(CB_HGRUPPE, fillers::hGruppe(form::valueOf(CB_BA), true).entries, 1);
}

void TAB_RECHERCHE_SACHKONTO::FILLUGRUPPE()
{
    CB_UGRUPPE->clear();
    if (showsAll(CB_HGRUPPE)) {
        enableSubGroups(false);
        return;
    }
    bindSubGroups(fillers::uGruppe(form::valueOf(CB_BA), form::valueOf(CB_HGRUPPE)).entries);
}

void TAB_RECHERCHE_SACHKONTO::kindChosen()
{
    // Picking the same kind again keeps group and sub-group; a new kind brings new lists for both.
    if (form::valueOf(CB_BA) == m_kind)
        return;
    FILLHGRUPPE();
    FILLUGRUPPE();
}

void TAB_RECHERCHE_SACHKONTO::groupChosen()
{
    if (form::valueOf(CB_HGRUPPE) != m_group)
        FILLUGRUPPE();
}

void TAB_RECHERCHE_SACHKONTO::VORGABEWERT(const QVariantList& values)
{
    const QString group = textArg(values, 1);
    const QString sub = textArg(values, 2);
    form::selectValue(CB_BA, textArg(values, 0) == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("A"));
    FILLHGRUPPE();
    if (!isAll(group)) {
        form::selectValue(CB_HGRUPPE, group);
        FILLUGRUPPE();
        if (!rt::Empty(sub))
            form::selectValue(CB_UGRUPPE, sub);
    } else {
        FILLUGRUPPE();
    }
    setDates(dateArg(values, 3), dateArg(values, 4));
    NEUSCOPE();
}

// ---------------------------------------------------------------- tax

TAB_RECHERCHE_STEUERKONTO::TAB_RECHERCHE_STEUERKONTO(TABDW_STANDARD* oOwner)
    : TAB_RECHERCHE_KONTO(oOwner, PageKind::Steuerkonto)
{
    setObjectName(QStringLiteral("TAB_RECHERCHE_STEUERKONTO"));
    FILLCB_BA();
    form::selectValue(CB_BA, QStringLiteral("A"));
    FILLHGRUPPE();
    FILLUGRUPPE();
    setDates(earliestBooking(), rt::Today());
    NEUSCOPE();
}

void TAB_RECHERCHE_STEUERKONTO::FILLCB_BA()
{
    bindSorted(CB_BA, {{QStringLiteral("Ausgaben"), QStringLiteral("A")}, {QStringLiteral("Einnahmen"), QStringLiteral("E")}},
               0);
}

void TAB_RECHERCHE_STEUERKONTO::SHOW()
{
    showPage(QStringLiteral("Recherche Steuerkonten"));
}

void TAB_RECHERCHE_STEUERKONTO::FILLHGRUPPE()
{
    QList<ComboEntry> groups = fillers::steuerHG(form::valueOf(CB_BA)).entries;
    // removeFirst needs a list that is not empty, so steuerHG has to deliver this entry even for a
    // kind without groups. With it gone the combo has no "alle", and the 0 lets bindSorted sort
    // the whole list.
    groups.removeFirst(); // its "ohne Zuordnung"
    bindSorted(CB_HGRUPPE, groups, 0);
}

void TAB_RECHERCHE_STEUERKONTO::FILLUGRUPPE()
{
    CB_UGRUPPE->clear();
    bindSubGroups(fillers::steuerUG(form::valueOf(CB_BA), form::valueOf(CB_HGRUPPE)).entries);
}

void TAB_RECHERCHE_STEUERKONTO::kindChosen()
{
    FILLHGRUPPE();
    FILLUGRUPPE();
}

// Unlike the common version this one has no test for "alle" as a group. The sub-group key holds
// group and account together, and its last two characters are the account: "0102" passes "02",
// while the empty key of "alle" passes none.
void TAB_RECHERCHE_STEUERKONTO::NEUSCOPE()
{
    const QString sub = form::valueOf(CB_UGRUPPE);
    recherche::ScopeChoice c{PageKind::Steuerkonto, form::valueOf(CB_BA), form::valueOf(CB_HGRUPPE),
                             rt::Empty(sub) ? QString() : rt::Right(sub, 2), {}, fromDate(), toDate()};
    // Without a scope the list stays as it was and just the sum is cleared.
    if (const auto scope = recherche::scopeFor(c))
        scopeTo(*scope);
    else
        FT_SUMME->clear();
}

// Takes kind, group, sub-group and a year as text, not two dates as the other account pages do.
void TAB_RECHERCHE_STEUERKONTO::VORGABEWERT(const QVariantList& values)
{
    const QString group = textArg(values, 1);
    const QString sub = textArg(values, 2);
    const QString year = textArg(values, 3);
    if (CB_HGRUPPE->currentText().isEmpty()) {
        FILLCB_BA();
        rememberEarliest();
        setDates(earliestBooking(), rt::Today());
    }
    form::selectValue(CB_BA, textArg(values, 0));
    FILLHGRUPPE();
    if (!isAll(group)) {
        form::selectValue(CB_HGRUPPE, group);
        FILLUGRUPPE();
        // The combo's keys begin with the group, so group "01" and sub-group "02" select "0102".
        if (!rt::Empty(sub))
            form::selectValue(CB_UGRUPPE, group + sub);
    } else {
        FILLUGRUPPE();
    }
    const QDate today = rt::Today();
    if (rt::Empty(year)) {
        setDates(earliestBooking(), today);
    } else {
        const int y = int(rt::Val(year));
        const QDate from(y, 1, 1);
        // The to-date shown so far is the starting point. If today is in 2024, "2022" gives 1
        // January to 31 December 2022, while "2024" starts on 1 January 2024 and keeps a to-date
        // of 30 June 2024.
        QDate to = toDate();
        if (y < today.year())
            to = QDate(y, 12, 31);
        else if (to < from)
            to = today; // a kept to-date before the year would list nothing
        setDates(from, to);
    }
    NEUSCOPE();
}

// ---------------------------------------------------------------- printing

void TAB_RECHERCHE_FINKONTO::RPTAUSGABE(bool lPreview, const QString& cText, int nArt)
{
    // The report gets the key of the kind here; the category and tax pages pass visible combo
    // texts instead.
    printBookingList(this, server(), recherche::financeReport(LESE_LISTNAME(cText, nArt), form::valueOf(CB_BA)),
                     lPreview);
}

void TAB_RECHERCHE_SACHKONTO::RPTAUSGABE(bool lPreview, const QString& cText, int nArt)
{
    printBookingList(this, server(),
                     recherche::categoryReport(LESE_LISTNAME(cText, nArt), CB_HGRUPPE->currentText(),
                                               CB_UGRUPPE->currentText()),
                     lPreview);
}

void TAB_RECHERCHE_STEUERKONTO::RPTAUSGABE(bool lPreview, const QString& cText, int nArt)
{
    printBookingList(this, server(), recherche::taxReport(LESE_LISTNAME(cText, nArt), CB_UGRUPPE->currentText()),
                     lPreview);
}
