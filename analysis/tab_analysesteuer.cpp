/*
 * Runs the tax-account page: the choices in the boxes become a SteuerWahl, a computation turns
 * that into result rows, and these rows are formatted for the grid. The boxes must be filled
 * before a computation, because wahl() reads them directly. Income-tax and VAT rows are kept in
 * separate lists, and the list type decides which one is computed and shown. A changed chooser or
 * kind computes again, while the compress box only formats the kept rows anew. The keys behind the
 * grid rows lead from a double click to the search.
 */
#include "analysis/tab_analysesteuer.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/formpage.h"
#include "framework/shellhost.h"
#include "framework/stdbbrowser.h"
#include "framework/tabdw_standard.h"
#include "platform/rt/dates.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"
#include "reports/rptbarray.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// Value of the two "all" entries for VAT. filterLaesst() trims a filter before testing it, so
// blanks let every group pass.
const QString kDreiBlanks = QStringLiteral("   ");

} // namespace

TAB_ANALYSESTEUER::TAB_ANALYSESTEUER(TABDW_STANDARD* oOwner) : TAB_ANALYSE(oOwner, QStringLiteral("TAB_ANALYSESTEUER"))
{
    setMethod(QStringLiteral("PB_EXPORT"), [this] { PB_EXPORT(); });
    CB_LISTENART->addItem(QStringLiteral("ESt-Steuer"), QStringLiteral("ESt"));
    CB_LISTENART->addItem(QStringLiteral("MwSt-Steuer"), QStringLiteral("MwSt"));
    CB_LISTENART->setCurrentIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{RB_HG, RB_UG, RB_TABELLE, RB_GRAPHIK})
        w->hide();
    // wahl() reads this inherited box as `verdichtet`, so here it switches between single bookings
    // and one row per text.
    CHB_NACHKOMMA->setText(QStringLiteral("verdichtet"));
    FT_KONTOHG->setText(QStringLiteral("Steuerkonto ESt"));
    CB_KONTOHG->setEnabled(true);
    CB_ZEITRAUM->setEnabled(true);
    // One kind from the start, so chooser, table and printed title agree.
    RB_AUSGABEN->setChecked(true);
    // The chooser depends on the list type and on the checked kind, so both are set by now; the
    // computation below in turn needs the filled period and year boxes.
    FILL_STEUERHG();
    FILL_ZEITRAUM();
    FILLCBJAHR(NJA(), NJE());
    BERECHNUNG();
    FILL_BBDATEN();
}

QString TAB_ANALYSESTEUER::listenart() const
{
    return form::valueOf(CB_LISTENART);
}

analysis::tax::SteuerWahl TAB_ANALYSESTEUER::wahl() const
{
    analysis::tax::SteuerWahl w;
    w.jahr = CB_JAHR->currentText().trimmed().toInt();
    w.zeitraum = form::valueOf(CB_ZEITRAUM);
    // With neither button checked the kind stays empty.
    w.art = RB_AUSGABEN->isChecked() ? QStringLiteral("A") : RB_EINNAHMEN->isChecked() ? QStringLiteral("E") : QString();
    w.gruppe = form::valueOf(CB_KONTOHG);
    w.gruppeAusgaben = form::valueOf(CB_KONTOUG);
    w.verdichtet = CHB_NACHKOMMA->isChecked();
    return w;
}

// Income tax offers the groups of one kind with tax kind "E" in a single box. VAT offers the
// groups with tax kind "M", split by kind over two boxes. Both selections fall back to "all".
void TAB_ANALYSESTEUER::FILL_STEUERHG()
{
    table::DBSERVER& s = *goSteuerHGDB;
    s.SETORDER(QStringLiteral("StHG"));
    CB_KONTOHG->clear();
    const int ba = s.FIELDPOS(fld::StHG::BA), hg = s.FIELDPOS(fld::StHG::HG);
    const int ka = s.FIELDPOS(fld::StHG::KA), name = s.FIELDPOS(fld::StHG::Benennung);
    if (listenart() == QLatin1String("ESt")) {
        const QString kind = RB_AUSGABEN->isChecked() ? QStringLiteral("A") : QStringLiteral("E");
        s.SEEK(kind);
        // The loop tests the kind itself, so a kind without groups adds nothing.
        for (; !s.EoF() && s.FIELDGET(ba).toString() == kind; s.SKIP())
            if (s.FIELDGET(ka).toString() == QLatin1String("E"))
                addSortedItem(CB_KONTOHG, rt::RTrim(s.FIELDGET(name).toString()), s.FIELDGET(hg).toString());
        // Inserted after the sorted entries so that it stays on top. Its empty value leaves the
        // table filter at the kind alone, for example "A", which matches each key of that kind.
        CB_KONTOHG->insertItem(0, QStringLiteral("alle Steuerkonten"), QString());
    } else {
        CB_KONTOUG->clear();
        // A full pass instead of a seek, because both kinds are wanted.
        for (s.GOTOP(); !s.EoF(); s.SKIP()) {
            if (s.FIELDGET(ka).toString() != QLatin1String("M"))
                continue;
            QComboBox* box = s.FIELDGET(ba).toString() == QLatin1String("A") ? CB_KONTOUG : CB_KONTOHG;
            addSortedItem(box, rt::RTrim(s.FIELDGET(name).toString()), s.FIELDGET(hg).toString());
        }
        CB_KONTOHG->insertItem(0, QStringLiteral("alle USt-Konten"), kDreiBlanks);
        CB_KONTOUG->insertItem(0, QStringLiteral("alle MwSt-Konten"), kDreiBlanks);
        CB_KONTOUG->setCurrentIndex(0);
    }
    CB_KONTOHG->setCurrentIndex(0);
}

// The values are codes for zeitraumVon(): "J" for the year, "Q2" for the second quarter, "M03" for
// March. Income tax is computed by the year, so it gets only "J".
void TAB_ANALYSESTEUER::FILL_ZEITRAUM()
{
    CB_ZEITRAUM->clear();
    CB_ZEITRAUM->addItem(QStringLiteral("für das Jahr"), QStringLiteral("J"));
    if (listenart() == QLatin1String("MwSt")) {
        const QStringList quarters{QStringLiteral("I."), QStringLiteral("II."), QStringLiteral("III."),
                                   QStringLiteral("IV.")};
        for (int q = 1; q <= 4; ++q)
            CB_ZEITRAUM->addItem(quarters.at(q - 1) + QStringLiteral(" Quartal"), QStringLiteral("Q%1").arg(q));
        for (int m = 1; m <= 12; ++m)
            CB_ZEITRAUM->addItem(rt::monthName(m), QStringLiteral("M%1").arg(m, 2, 10, QLatin1Char('0')));
    }
    CB_ZEITRAUM->setCurrentIndex(0);
}

// Replaces only the rows of the current list type. The other list may be stale, but choosing its
// type computes it again before it is shown.
void TAB_ANALYSESTEUER::BERECHNUNG()
{
    ++m_computations;
    if (listenart() == QLatin1String("ESt"))
        m_est = analysis::tax::BERECHNUNGEST(wahl(), this);
    else
        m_mwst = analysis::tax::BERECHNUNGMWST(wahl(), this);
}

// Formats the kept rows without reading the tables. For income tax the kind and group filters act
// here; for VAT they already acted in the computation, so a new VAT group needs BERECHNUNG()
// first.
void TAB_ANALYSESTEUER::FILL_BBDATEN()
{
    if (listenart() == QLatin1String("ESt"))
        showTabelle(analysis::tax::FILL_BBDATENEST(m_est, wahl()));
    else
        showTabelle(analysis::tax::FILL_BBDATENMWST(m_mwst));
    COLORSUMMENZEILE();
    FILL_GRAPHIK();
}

void TAB_ANALYSESTEUER::LISTBOXSELECT(QComboBox* control)
{
    const QString name = control->objectName();
    if (name == QLatin1String("CB_LISTENART")) {
        const bool est = listenart() == QLatin1String("ESt");
        for (QWidget* w : std::initializer_list<QWidget*>{CHB_NACHKOMMA, RB_AUSGABEN, RB_EINNAHMEN})
            w->setVisible(est);
        FT_KONTOHG->setText(est ? QStringLiteral("Steuerkonto ESt") : QStringLiteral("Steuerkonto Einnahmen"));
        if (!est)
            FT_KONTOUG->setText(QStringLiteral("Steuerkonto Ausgaben"));
        FT_KONTOUG->setVisible(!est);
        CB_KONTOUG->setVisible(!est);
        // Both boxes still hold entries of the former list type and must be refilled before wahl()
        // reads them.
        FILL_STEUERHG();
        FILL_ZEITRAUM();
    } else if (name != QLatin1String("CB_KONTOHG") && name != QLatin1String("CB_KONTOUG")
               && name != QLatin1String("CB_ZEITRAUM") && name != QLatin1String("CB_JAHR")) {
        return;
    }
    BERECHNUNG();
    FILL_BBDATEN();
}

void TAB_ANALYSESTEUER::BUTTONCLICK(QAbstractButton* control)
{
    const QString name = control->objectName();
    if (name == QLatin1String("RB_AUSGABEN") || name == QLatin1String("RB_EINNAHMEN")) {
        // Groups belong to one kind, so a group chosen under the other kind must not survive the
        // switch.
        FILL_STEUERHG();
        BERECHNUNG();
        FILL_BBDATEN();
    } else if (name == QLatin1String("CHB_NACHKOMMA")) {
        // m_est holds every booking row, so compressing needs no new computation.
        FILL_BBDATEN();
    }
}

QString TAB_ANALYSESTEUER::reportTitle() const
{
    QString title = CB_LISTENART->currentText();
    if (RB_AUSGABEN->isChecked())
        title += QStringLiteral(" Ausgaben");
    else if (RB_EINNAHMEN->isChecked())
        title += QStringLiteral(" Einnahmen");
    return title;
}

// Gives, for example, "alle Steuerkonten für das Jahr 2023".
QString TAB_ANALYSESTEUER::reportSubtitle() const
{
    return CB_KONTOHG->currentText().trimmed() + QLatin1Char(' ') + CB_ZEITRAUM->currentText() + QLatin1Char(' ')
           + CB_JAHR->currentText();
}

void TAB_ANALYSESTEUER::FILEREPORT(bool lPreview)
{
    RPTBARRAY report(this, lPreview, analysis::rptColumns(ASPALTEN), analysis::rowValues(ADATEN, ASPALTEN), reportTitle(),
                     reportSubtitle(), false);
    report.run();
}

void TAB_ANALYSESTEUER::SHOW()
{
    setPageCaption(QStringLiteral("Analyse Steuerkonten"));
    show();
    refreshIfChanged();
}

void TAB_ANALYSESTEUER::recompute()
{
    BERECHNUNG();
    FILL_BBDATEN();
}

void TAB_ANALYSESTEUER::PB_EXPORT()
{
    // A slash in a name becomes a hyphen: "Lohn/Gehalt" is exported as "Lohn-Gehalt".
    QString name = CB_LISTENART->currentText() + QLatin1Char(' ') + rt::RTrim(CB_KONTOHG->currentText());
    DBF_EXPORT(name.replace(QLatin1Char('/'), QLatin1Char('-')));
}

void TAB_ANALYSESTEUER::CELLDOUBLECLICK(BBROWSER* grid)
{
    Q_UNUSED(grid);
    SELECTBUCHDAT();
}

void TAB_ANALYSESTEUER::SELECTBUCHDAT()
{
    // RECNO counts from 1 and the keys from 0. Without a server the row is 0, and value(-1) yields
    // an empty key, which ends in the warning below.
    const int row = BB_DATEN->ARRAYSERVER() ? int(BB_DATEN->ARRAYSERVER()->RECNO()) : 0;
    const QString key = AKONTEN.value(row - 1);
    // A key is one character of kind, one of group and two of account: "A105" splits into "A", "1"
    // and "05". A group sum, "A1", passes with an empty account; blank rows and the kind total "A"
    // have no group and are refused.
    const QString kind = key.mid(0, 1).trimmed();
    const QString group = key.mid(1, 1).trimmed();
    if (kind.isEmpty() || group.isEmpty()) {
        ui::Dialogs::instance().warning(this, QStringLiteral("Es wurde kein Konto ausgewählt!"),
                                        QStringLiteral("Achtung"));
        return;
    }
    runShellOperation(QStringLiteral("SELECTRECHERCHESTK"), {kind, group, key.mid(2, 2), CB_JAHR->currentText()});
}
