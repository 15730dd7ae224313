#pragma once
// Column layouts of the analysis grids, shared by the grid's array server,
// the printed list and the export, and the rule that marks total and
// difference rows. The columns are text ("C") without decimals unless a
// layout says otherwise.
#include "platform/rt/money.h"
#include "platform/ui/bbrowser.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>

namespace analysis {

struct Buchungsspanne;

enum class Ausrichtung {
    Keine, // a definition of four entries: no alignment of its own
    Links,
    Rechts,
};

struct Spalte {
    QString caption; // also the field name in the grid's array server
    int width = 10;  // characters
    Ausrichtung align = Ausrichtung::Keine;
    QString type = QStringLiteral("C");
    int decimals = 0;
    // A character column whose cells are dates: the grid holds them as dates,
    // so an export, which copies only text into text fields, leaves it empty.
    bool datum = false;
};
using Spalten = QList<Spalte>;

// Rows of an analysis grid as the page shows, prints and exports them.
struct Tabelle {
    Spalten spalten;
    // One value per column: a text, or an amount (zahlWert) whose text is
    // made only when it is shown, printed or exported. Long grids make their
    // rows only when they are read.
    ArrayRows daten;
    QStringList konten;       // the key of each row, for the drill-down
    // Column ranges {first, last} (1-based, clamped to the columns there
    // are) that the grid right-aligns, one SETCOLUMNALIGNRIGHT call each.
    QList<std::pair<int, int>> rechts;
};

inline const QString kSachkonto = QStringLiteral("Sachkonto");

// Twelve month columns from `firstMonth` (1 to 12) on, after the title.
Spalten FILLCOLUMNMONAT(bool nachkomma, int firstMonth = 1, const QString& title = kSachkonto, bool withSums = true);
// One column per year from `first` on, at most 20.
Spalten FILLCOLUMNJAHR(int first, int last, bool nachkomma, const QString& title = kSachkonto, bool withSums = true);
// Plan against actual of one year.
Spalten FILLCOLUMNJEJAHR(bool nachkomma, const QString& title = kSachkonto);
// Months January to December after the title and a "Jahr" column.
Spalten FILLCOLUMNMONAT2J(bool nachkomma, const QString& title = kSachkonto, bool withSums = true);
// Two chosen years.
Spalten FILLCOLUMNJAHR2J(int first, int second, bool nachkomma, const QString& title = kSachkonto,
                         bool withSums = true);

// The first month of the rolling year: the month after the last booking's
// month one year earlier, so that twelve months end with the last booking.
int rollingFirstMonth(const Buchungsspanne& span);

// Column lists as RPTBARRAY and the grid's array server take them.
QList<QVariantList> rptColumns(const Spalten& spalten);
QList<BARRAYCOLUMN> barrayColumns(const Spalten& spalten);
// Rows as RPTBARRAY and the array server take them: the cells of date
// columns as dates (each row converted when it is made).
ArrayRows rowValues(const ArrayRows& daten, const Spalten& spalten = {});
// Rows of texts as rows of a table.
QVariantList textRow(const QStringList& texts);
QList<QVariantList> textRows(const QList<QStringList>& texts);
// A row of empty texts.
QVariantList blankRow(qsizetype columns);
// The display texts of rows of values (numbers with their column's decimals,
// dates), as the printed list writes them; of a table's rows, their texts.
QList<QStringList> rowTexts(const QList<QVariantList>& rows, const Spalten& spalten);

// Total rows begin with "Summe", difference rows with "Differenz"; blanks
// before the word do not count.
bool isSummenzeile(const QString& firstCell);
bool isDifferenzzeile(const QString& firstCell);

// The number picture of the grids and a value formatted through it, with
// the leading blanks removed; a value too wide for the picture comes out
// whole (rt::pictureText).
QString zahlPicture(bool nachkomma);
QString zahlText(double value, const QString& picture);
QString zahlText(Money value, const QString& picture);
// A cell of zahlText(value, zahlPicture(nachkomma)), kept as the number until
// its text is asked for (QVariant::toString()).
QVariant zahlWert(Money value, bool nachkomma);
QVariant zahlWert(double value, bool nachkomma);

} // namespace analysis
