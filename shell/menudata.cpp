/*
 * Supplies the shell's commands as constant tables that refer to each other by numeric id. A
 * toolbar button or a key names the id of a menu row, and the operation to run is found through
 * that row. The empty and the full shell use different ids, so each has its own toolbar and key
 * table, while one menu table serves both with two id columns. The lists are built on first use
 * and returned by reference to the same object from then on.
 */
#include "shell/menudata.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Starts a menu that takes the rows after it, up to the next popup present in the same shell.
// Without `descFull` both shells show `desc`; with it the empty shell keeps `desc` even if blank,
// as for _ANALYSE.
MenuRow popup(int e, int f, const char* caption, const char* op, const char* desc = "", const char* descFull = nullptr)
{
    return {MenuRowKind::Popup, e, f, u(caption), {}, u(op), u(desc), descFull ? u(descFull) : u(desc)};
}

// An item is added to the popup created last, so it may have a non-zero id only in a column where
// its own popup has one.
MenuRow item(int e, int f, const char* caption, const char* op, const char* desc = "", const char* descFull = nullptr)
{
    return {MenuRowKind::Item, e, f, u(caption), {}, u(op), u(desc), descFull ? u(descFull) : u(desc)};
}

// Separators carry 1 for "present" in the id columns.
MenuRow sep(bool inEmpty = true, bool inFull = true)
{
    // The 1 is no item id: ShellMenu files separators neither in its item map nor in ITEMS, so
    // they can share it. The WINDOW popup uses sep(false, true) because it is absent from the
    // empty shell, where the line would otherwise end up in _EXTRAS, the last popup created before
    // it.
    return {MenuRowKind::Separator, inEmpty ? 1 : 0, inFull ? 1 : 0, {}, {}, {}, {}, {}};
}

} // namespace

namespace menudata {

// The first row has to be a popup, since buildMenu needs one to add items to. Ids have to be
// unique within a column, as buttons and keys find their operation by them.
const QList<MenuRow>& shellMenuRows()
{
    static const QList<MenuRow> rows = [] {
        QList<MenuRow> r;
        // OPENMANDANT, for example, is 3829 in the empty shell and 1860 in the full one, and
        // FILEPRINT with its 0 is missing from the empty one. Key names after the tab are only
        // displayed; the accelerator tables define the keys.
        r << popup(3827, 1858, "&Datei", "FILE", "Datei Funktionen")
          << item(3828, 1859, "Mandant &Neu", "OPENMANDANTNEU", "Einen neuen Mandanten erstellen")
          << item(3829, 1860, "&Mandant Öffnen", "OPENMANDANT", "Einen andersen Mandanten öffnen")
          << sep()
          << item(3831, 1862, "Datensicherung", "OPENSICHERUNG")
          << item(3832, 1863, "Datenrücksicherung", "OPENRUECKSICHERUNG")
          << sep()
          << item(0, 1865, "Seitenansicht", "FILEANSICHT", "Seitenansicht")
          << item(0, 1866, "&Drucken", "FILEPRINT", "Drucken der aktuellen Daten")
          << item(3834, 1867, "Drucker&einstellung...", "FILEPRINTERSETUP", "Druckeroptionen einstellen")
          << sep()
          << item(0, 1869, "&Schließen\tSTRG+F4", "FILECLOSE", "Das aktuelle Fenster schließen")
          << item(3836, 1870, "&Beenden\tALT+F4", "FILEEXIT", "Velkaro beenden")
          << popup(3837, 1871, "Stammdaten", "_STAMMDATEN")
          << item(3838, 1872, "Finanzkonten\tF2", "OPENSTAMMDAT")
          << item(3839, 1873, "Sachkonten", "OPENSTAMMDATSK")
          << item(3840, 1874, "Steuerkonten", "OPENSTAMMDATSTK")
          << sep()
          << item(3842, 1876, "Empfänger/Absender", "OPENSTAMMDATEMP")
          << item(3843, 1877, "Bemerkungen", "OPENSTAMMDATBEM")
          << item(3844, 1878, "KFZ-Daten", "OPENSTAMMDATKFZ")
          << item(3845, 1879, "Banken", "OPENSTAMMDATBANK")
          << item(3846, 1880, "Währung und ME", "OPENSTAMMDATWE")
          << sep()
          << item(3848, 1882, "Mandant und Nutzer", "OPENSTAMMDATMANDANT")
          << item(3849, 1883, "Optionen", "OPENSTAMMOPTION")
          << popup(3850, 1884, "Haushaltsbuch", "_HAUSHALTSBUCH")
          << item(3851, 1885, "Buchungen\tF3", "OPENHBUCH", "", "Daten im Haushaltsbuch erfassen oder ändern")
          << item(3852, 1886, "Terminbuchung", "OPENHBUCHTERMIN")
          << item(3853, 1887, "Autobuchung", "OPENHBUCHAUTO")
          << sep()
          << item(3855, 1889, "Budgetplanung", "OPENHBUCHBUDGET")
          << item(3856, 1890, "Inventarobjekte", "OPENHBUCHINVENTAR")
          << popup(3857, 1891, "Analyse", "_ANALYSE", "", "Auswertung der Daten")
          << item(3858, 1892, "Finanzkonten\tF4", "OPENANALYSE", "", "Auswertung nach Finanzkonten")
          << item(3859, 1893, "Sachkonten", "OPENANALYSESK", "", "Auswertung nach Sachkonten")
          << item(3860, 1894, "Steuerkonten", "OPENANALYSESTK", "", "Auswertung nach Steuerkonten")
          << sep()
          << item(3862, 1896, "KFZ-Kosten", "OPENANALYSEKFZ", "", "Benzinverbauch und KFZ-Kostenübersicht");
        // The one row whose caption differs between the shells: underscore in the empty one,
        // hyphen in the full one. item() leaves captionFull empty, so it is set here before the
        // row joins the list.
        MenuRow eur = item(3863, 1897, "EÜ_Rechnung", "OPENANALYSEEÜR");
        eur.captionFull = u("EÜ-Rechnung");
        r << eur
          << popup(3864, 1898, "Recherche", "_RECHERCHE")
          << item(3865, 1899, "Finanzkonten\tF5", "OPENRECHERCHE")
          << item(3866, 1900, "Sachkonten", "OPENRECHERCHESK")
          << item(3867, 1901, "Steuerkonten", "OPENRECHERCHESTK")
          << sep()
          << item(3869, 1903, "Belege", "OPENRECHERCHEBELEG")
          << item(3870, 1904, "Empfänger/Absender", "OPENRECHERCHEEMP")
          << item(3871, 1905, "Bemerkung", "OPENRECHERCHEBEM")
          << popup(0, 1906, "&Bearbeiten", "EDIT", "Informationen bearbeiten")
          << item(0, 1907, "&Erster Datensatz\tSTRG+Home", "GOTOP", "Zum ersten Datensatz wechseln")
          << item(0, 1908, "&Vorhergehender Datensatz", "SKIPPREVIOUS", "Zum vorherigen Datensatz wechseln")
          << item(0, 1909, "&Nächster Datensatz", "SKIPNEXT", "Zum nächsten Datensatz wechseln")
          << item(0, 1910, "&Letzter Datensatz\tSTRG+End", "GOBOTTOM", "Zum letzten Datensatz wechseln")
          << popup(3872, 1911, "Ex&tras", "_EXTRAS", "Zusatzfunktionen")
          << item(3873, 1912, "&Rechner", "OPENWINRECHNER", "Rechner")
          << item(3874, 1913, "&Talverona", "OPENTALVERONA")
          << item(3875, 1914, "&Kalender", "OPENKALENDER")
          << sep()
          << item(3877, 1916, "Re-&Index Database", "OPENREINDEX", "Dateien Reindizieren")
          << item(3878, 1917, "&Salden Neuberechnung", "SALDONEURECHNEN")
          << sep()
          << item(3880, 1919, "Fehlerprotokoll FrmError.log", "OPENFRMERROR")
          << popup(0, 1921, "&Fenster", "WINDOW", "Anordnung der Fenster")
          << item(0, 1922, "Ü&berlappend", "WINDOWCASCADE", "Fenster überlappend anordnen")
          << item(0, 1923, "&Nebeneinander", "WINDOWTILE", "Fenster nebeneinander anordnen")
          << sep(false, true)
          << item(0, 1925, "&Drucken", "PRINTSCREEN", "Das aktuelle Fenster drucken")
          << item(0, 1926, "&Schließen\tSTRG+F4", "FILECLOSE", "Das aktuelle Fenster schließen")
          << item(0, 1927, "&Alle schließen", "CLOSEALL", "Alle Fenster schließen")
          << popup(3882, 1928, "&Hilfe", "HELP", "Hilfe anfordern")
          << item(3883, 1929, "Handbuch\tF1", "OPENHANDBUCH", "PDF-Handbuch öffnen")
          << sep()
          << item(32031, 1931, "In&fo", "OPENABOUT", "Info zum Velkaro-Programm");
        return r;
    }();
    return rows;
}

// Ids come from the first column of the menu table: Öffnen sends 3829 and so runs OPENMANDANT. The
// shellOnly flag changes nothing here, because EMPTYSHELLMENU asks for the shell-only rows as
// well.
const QList<ToolbarRow>& emptyShellToolbar()
{
    static const QList<ToolbarRow> rows = {
        {2, 3829, u("Öffnen"), u("Mandant öffnen"), false},
        {0, 0, {}, {}, false},
        {74, 3838, u("Stammdaten"), u("Erfassung der Stammdaten [F2]"), false},
        {68, 3851, u("Haushaltsbuch"), u("Buchen im Haushaltsbuch [F3] "), false},
        {64, 3858, u("Analyse"), u("Analyse der Buchungsdaten [F4]"), false},
        {71, 3865, u("Recherche"), u("Daten Recherche [F5]"), false},
        {0, 0, {}, {}, false},
        {120, 3883, u("Handbuch"), u("PDF-Handbuch [F1]"), false},
    };
    return rows;
}

// Ids come from the second column, so Öffnen sends 1860 here. One list serves two toolbars: with
// the shell-only rows it has 17 entries, without them 10, beginning with Schließen.
const QList<ToolbarRow>& fullShellToolbar()
{
    // Separators carry the flag too. Two stand side by side before Erster, so that one still parts
    // it from Ansicht when the shell-only rows are left out.
    static const QList<ToolbarRow> rows = {
        {2, 1860, u("Öffnen"), u("Mandant öffnen"), true},
        {3, 1869, u("Schließen"), u("Schließen"), false},
        {5, 1866, u("Drucken"), u("Drucken"), false},
        {6, 1865, u("Ansicht"), u("Seitenansicht"), false},
        {0, 0, {}, {}, true},
        {74, 1872, u("Stammdaten"), u("Erfassung der Stammdaten [F2]"), true},
        {68, 1885, u("Haushaltsbuch"), u("Buchen im Haushaltsbuch [F3] "), true},
        {64, 1892, u("Analyse"), u("Analyse der Buchungsdaten [F4]"), true},
        {71, 1899, u("Recherche"), u("Daten Recherche [F5]"), true},
        {0, 0, {}, {}, true},
        {0, 0, {}, {}, false},
        {129, 1907, u("Erster"), u("Erster Datensatz"), false},
        {127, 1908, u("Davor"), u("Vorhergehender Datensatz"), false},
        {128, 1909, u("Nächster"), u("Nächster Datensatz"), false},
        {130, 1910, u("Letzter"), u("Letzter Datensatz"), false},
        {0, 0, {}, {}, false},
        {120, 1929, u("Handbuch"), u("PDF-Handbuch"), false},
    };
    return rows;
}

// Captions and tooltips name these keys as text, so a changed key has to be changed there as well.
const QList<AcceleratorRow>& emptyShellAccelerators()
{
    static const QList<AcceleratorRow> rows = {
        {QKeySequence(Qt::Key_F1), {3883}},
        {QKeySequence(Qt::Key_F2), {3838}},
        {QKeySequence(Qt::Key_F3), {3851}},
        {QKeySequence(Qt::Key_F4), {3858}},
        {QKeySequence(Qt::Key_F5), {3865}},
        {QKeySequence(Qt::ALT | Qt::Key_F4), {3836}},
    };
    return rows;
}

// Repeats the empty shell's keys with the ids of the second column and adds three for commands
// that exist only in the full menu.
const QList<AcceleratorRow>& fullShellAccelerators()
{
    // `ids` must not be empty, as operationForKey takes the first entry. Ctrl+F4 lists the
    // Schließen items of FILE and WINDOW; both run FILECLOSE, so the first is enough.
    static const QList<AcceleratorRow> rows = {
        {QKeySequence(Qt::Key_F1), {1929}},
        {QKeySequence(Qt::Key_F2), {1872}},
        {QKeySequence(Qt::Key_F3), {1885}},
        {QKeySequence(Qt::Key_F4), {1892}},
        {QKeySequence(Qt::Key_F5), {1899}},
        {QKeySequence(Qt::ALT | Qt::Key_F4), {1870}},
        {QKeySequence(Qt::CTRL | Qt::Key_F4), {1869, 1926}},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), {1907}},
        {QKeySequence(Qt::CTRL | Qt::Key_End), {1910}},
    };
    return rows;
}

// Both columns hold the same id, since a context menu does not depend on which shell is shown;
// ContextMenu reads fullId.
const QList<MenuRow>& listViewMenuRows()
{
    static const QList<MenuRow> rows = {
        popup(2106, 2106, "Popup", "POPUP"),
        item(2107, 2107, "Ändern", "KONTOAENDERN"),
        item(2108, 2108, "Löschen", "KONTODELETE"),
        item(2109, 2109, "Hinzufügen", "KONTONEUHINZU"),
    };
    return rows;
}

const QList<MenuRow>& tvContextMenuRows()
{
    static const QList<MenuRow> rows = {
        popup(29809, 29809, "Dummy", "DUMMY"),
        item(29810, 29810, "Expand &All", "EXPANDALL", "Expand all items"),
        item(29811, 29811, "Collapse A&ll", "COLLAPSEALL", "Collapse all items"),
    };
    return rows;
}

} // namespace menudata
