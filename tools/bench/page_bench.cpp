// Speed of the analysis pages on the generated client: the category page
// (creation, "Summen alle Jahre" over 20 years, refills), the largest
// category grid and the finance page (first show, its other list types, a
// group's reconciliation).
// Each figure stands beside the plain read pass of the bookings ("x_plain"),
// taken in the same repetitions (timing.h).
#include "tools/bench/benchclient.h"

#include "analysis/category/categorygrids.h"
#include "analysis/category/tab_analysesachkonto.h"
#include "analysis/tab_analysefinkonto.h"
#include "analysis/tab_analysesteuer.h"
#include "analysis/tabdw_analyse.h"
#include "analysis/tests/comboboxes.h"
#include "data/opendbglobal.h"
#include "framework/cmbstandard.h"
#include "framework/globals.h"
#include "framework/stdbbrowser.h"
#include "platform/ui/bbrowser.h"
#include "framework/tests/recordingshell.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <benchmark/benchmark.h>
#include <chrono>
#include <set>

using namespace benchclient;
using benchtiming::measure;
using benchtiming::Samples;

namespace {

constexpr int kGroups = 30;
constexpr int kSubs = 20;

// The category groups and sub-accounts the generated bookings name
// (expense and income, groups 01-30 with sub-accounts 01-20) and a budget
// plan for every fourth sub-account, in place of the generic rows of those
// tables; done once per client. Expects the client's tables open.
void completeClient()
{
    static std::set<QString> done;
    if (!done.insert(gcMandant).second)
        return;
    for (table::DBSERVER* db : {static_cast<table::DBSERVER*>(goHGDB.get()), static_cast<table::DBSERVER*>(goUGDB.get()), static_cast<table::DBSERVER*>(goBudgetDB.get())})
        for (db->GOTOP(); !db->EoF(); db->SKIP(1))
            db->DELETE();
    auto code = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    auto must = [](bool ok) {
        if (!ok)
            qFatal("a generated row was refused");
    };
    auto commit = [](table::DBSERVER* db) {
        if (!db->COMMIT())
            qFatal("%s", qPrintable(db->lastError()));
    };
    int n = 0;
    for (const char* ba : {"A", "E"}) {
        for (int hg = 1; hg <= kGroups; ++hg) {
            goHGDB->APPEND();
            must(goHGDB->FIELDPUT(QStringLiteral("BA"), QString::fromLatin1(ba)));
            must(goHGDB->FIELDPUT(QStringLiteral("HG"), code(hg)));
            must(goHGDB->FIELDPUT(QStringLiteral("KA"), QStringLiteral("H")));
            must(goHGDB->FIELDPUT(QStringLiteral("Benennung"), QStringLiteral("Gruppe %1%2").arg(QLatin1String(ba), code(hg))));
            commit(goHGDB.get());
            for (int ug = 1; ug <= kSubs; ++ug) {
                goUGDB->APPEND();
                must(goUGDB->FIELDPUT(QStringLiteral("BA"), QString::fromLatin1(ba)));
                must(goUGDB->FIELDPUT(QStringLiteral("HG"), code(hg)));
                must(goUGDB->FIELDPUT(QStringLiteral("UG"), code(ug)));
                must(goUGDB->FIELDPUT(QStringLiteral("Benennung"),
                                 QStringLiteral("Konto %1%2%3").arg(QLatin1String(ba), code(hg), code(ug))));
                commit(goUGDB.get());
                if (++n % 4 != 0)
                    continue;
                // Monthly from 2004 on, a change of the amount in 2014.
                for (int k = 0; k < 2; ++k) {
                    goBudgetDB->APPEND();
                    must(goBudgetDB->FIELDPUT(QStringLiteral("BA"), QString::fromLatin1(ba)));
                    must(goBudgetDB->FIELDPUT(QStringLiteral("HG"), code(hg)));
                    must(goBudgetDB->FIELDPUT(QStringLiteral("UG"), code(ug)));
                    must(goBudgetDB->FIELDPUT(QStringLiteral("Beginn"), QDate(2004 + 10 * k, 1, 1)));
                    if (k == 0)
                        must(goBudgetDB->FIELDPUT(QStringLiteral("Ende"), QDate(2013, 12, 31)));
                    must(goBudgetDB->FIELDPUT(QStringLiteral("HK"), QStringLiteral("M1")));
                    must(goBudgetDB->FIELDPUT(QStringLiteral("PlanBetrag"), 50.0 * (1 + n % 7) + 10.0 * k));
                    commit(goBudgetDB.get());
                }
            }
        }
    }
}

// The open client with its categories, for one benchmark.
struct Opened {
    explicit Opened(int records)
    {
        client().use(records);
        client().clock.setToday(QDate(2024, 6, 15));
        OPENDBGLOBAL();
        completeClient();
        client().dialogs.clear();
    }
    ~Opened() { CLOSEDBGLOBAL(); }
};

TABDW_ANALYSE* openWindow(RecordingShell& shell)
{
    (*ShellHost::registeredOperation(QStringLiteral("OPENANALYSE")))(shell, {});
    return qobject_cast<TABDW_ANALYSE*>(findWorkArea(shell, QStringLiteral("TABDW_ANALYSE")));
}

// A user's choice in a combo box, by value, else by text.
template <class Page>
bool choose(Page* p, QComboBox* box, const QString& what)
{
    const int i = analysistest::itemIndex(box, what);
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    p->LISTBOXSELECT(box);
    return true;
}

// The category page set to "Summen alle Jahre" or "Monate alle Jahre" over
// the 20 years of the books.
bool allYears(TAB_ANALYSESACHKONTO* p, const char* period, benchmark::State& state)
{
    if (!choose(p, p->CB_ZEITRAUM, QString::fromLatin1(period)) || !choose(p, p->CB_BISJAHR, QStringLiteral("2023"))
        || !choose(p, p->CB_ABJAHR, QStringLiteral("2004"))) {
        state.SkipWithError("no such choice");
        return false;
    }
    return true;
}

// A page of type `Page` created on the window in each run, then `prepared`
// (shown, say); the rows of its table counted.
template <class Page>
void measurePageCreate(benchmark::State& state, void (*prepared)(Page&))
{
    Opened o(int(state.range(0)));
    RecordingShell shell;
    TABDW_ANALYSE* window = openWindow(shell);
    std::unique_ptr<Page> page;
    int rows = 0;
    measure(
        state, plainReadPass,
        [&](int) {
            page = std::make_unique<Page>(window);
            prepared(*page);
        },
        {},
        [&](int) {
            rows = int(page->ADATEN.size());
            page.reset();
        });
    state.counters["rows"] = rows;
}

// The category page created on the window: the month tables of one year.
void BM_CategoryPageCreate(benchmark::State& state)
{
    measurePageCreate<TAB_ANALYSESACHKONTO>(state, [](TAB_ANALYSESACHKONTO&) {});
}
BENCHMARK(BM_CategoryPageCreate)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// "Summen alle Jahre" from 2004 to 2023: the yearly tables computed anew.
void BM_CategorySummenAlleJahre(benchmark::State& state)
{
    Opened o(int(state.range(0)));
    RecordingShell shell;
    TABDW_ANALYSE* window = openWindow(shell);
    TAB_ANALYSESACHKONTO page(window);
    if (!allYears(&page, "JC", state))
        return;
    measure(state, plainReadPass, [&](int) {
        page.BERECHNUNGJAHR();
        page.FILL_BBDATEN();
    });
    state.counters["columns"] = double(page.ASPALTEN.size());
    state.counters["rows"] = double(page.ADATEN.size());
}
BENCHMARK(BM_CategorySummenAlleJahre)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// "nur HG"/"mit UG" and the decimals on the month view: refills only, four
// a repetition; "ms" and "x_plain" are per refill.
void BM_CategoryRefill(benchmark::State& state)
{
    Opened o(int(state.range(0)));
    RecordingShell shell;
    TABDW_ANALYSE* window = openWindow(shell);
    TAB_ANALYSESACHKONTO page(window);
    const int before = page.rechnungen().monat;
    const std::initializer_list<QAbstractButton*> clicks{page.RB_UG, page.CHB_NACHKOMMA, page.RB_HG,
                                                         page.CHB_NACHKOMMA};
    const Samples s = measure(state, plainReadPass, [&](int) {
        for (QAbstractButton* b : clicks)
            b->click();
    });
    state.counters["ms"] = s.median("work") / double(clicks.size()) * 1000;
    state.counters["x_plain"] = s.ratio("work", "plain") / double(clicks.size());
    if (page.rechnungen().monat != before)
        state.SkipWithError("a refill recomputed the tables");
}
BENCHMARK(BM_CategoryRefill)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The grid filler of "Monate alle Jahre", "mit UG", 20 years, from the
// tables in memory; and the same shown on the page.
void BM_CategoryGridLargest(benchmark::State& state)
{
    Opened o(int(state.range(0)));
    RecordingShell shell;
    TABDW_ANALYSE* window = openWindow(shell);
    TAB_ANALYSESACHKONTO page(window);
    page.RB_UG->click();
    if (!allYears(&page, "MJ", state))
        return;
    std::size_t rows = 0;
    const Samples s = benchtiming::repeat(state, plainReadPass, [&](Samples& parts, int) {
        analysis::Tabelle grid;
        parts.time("grid", [&] { grid = analysis::category::fillGrid(page.tables(), page.gridChoices()); });
        rows = std::size_t(grid.daten.size());
        grid = {};
        parts.time("shown", [&] { page.FILL_BBDATEN(); });
    });
    state.counters["rows"] = double(rows);
    state.counters["columns"] = double(page.ASPALTEN.size());
    state.counters["ms"] = s.median("grid") * 1000;
    state.counters["x_plain"] = s.ratio("grid", "plain");
    state.counters["shown_ms"] = s.median("shown") * 1000;
    state.counters["shown_x_plain"] = s.ratio("shown", "plain");
}
BENCHMARK(BM_CategoryGridLargest)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

TAB_ANALYSEFINKONTO* financePage(TABDW_ANALYSE* window)
{
    return window ? dynamic_cast<TAB_ANALYSEFINKONTO*>(
                        window->TABCONTROL()->GETPAGESYM(QStringLiteral("TAB_ANALYSEFINKONTO")))
                  : nullptr;
}

// The analysis window opened on the finance page ("Kontostand", "per Datum").
void BM_FinancePageShow(benchmark::State& state)
{
    Opened o(int(state.range(0)));
    std::unique_ptr<RecordingShell> shell;
    TAB_ANALYSEFINKONTO* p = nullptr;
    measure(
        state, plainReadPass, [&](int) { p = financePage(openWindow(*shell)); },
        [&](int) { shell = std::make_unique<RecordingShell>(); },
        [&](int) {
            if (!p || p->CB_LISTENART->currentText() != QLatin1String("Kontostand"))
                state.SkipWithError("the finance page did not open on the balances");
            shell.reset();
        });
}
BENCHMARK(BM_FinancePageShow)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The reconciliation of group 1 at today's date, with the date view
// recomputed after it.
void BM_FinanceGroupReconciliation(benchmark::State& state)
{
    Opened o(int(state.range(0)));
    RecordingShell shell;
    TAB_ANALYSEFINKONTO* p = financePage(openWindow(shell));
    if (!p || !choose(p, p->CB_KONTOHG, QStringLiteral("1")) || !p->BB_DATEN->ARRAYSERVER()) {
        state.SkipWithError("no group 1");
        return;
    }
    int groupRow = 0;
    for (int r = 0; r < p->ADATEN.size(); ++r)
        if (p->ADATEN[r].value(1).toString().trimmed() == QLatin1String("1"))
            groupRow = r + 1;
    if (groupRow == 0) {
        state.SkipWithError("no group row");
        return;
    }
    measure(
        state, plainReadPass, [&](int) { p->PB_ABGLEICH(); },
        [&](int) {
            gcErlaubnis = QStringLiteral("111111");
            p->DP_DATUM->setDate(client().clock.today());
            p->BB_DATEN->ARRAYSERVER()->GOTO(std::uint32_t(groupRow));
            client().dialogs.clear();
            client().dialogs.answers = {true};
        });
    if (client().dialogs.shown.size() != 1)
        state.SkipWithError("the reconciliation asked more than once");
}
BENCHMARK(BM_FinanceGroupReconciliation)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The finance page's other list types as a user reaches them, each timed
// from the one choice that computes it to the filled grid, on a fresh
// window so that no list is kept from before: all accounts, the year with
// the most bookings. Opening the window and the choices before are untimed.
struct FinanceView {
    const char* label;
    const char* before;   // the list type chosen untimed first, if any
    bool period;          // the timed choice is of the period, else of the list type
    const char* choice;
};
const FinanceView kFinanceViews[] = {
    {"balances by months", nullptr, true, "Monate"},
    {"balances by years", nullptr, true, "Jahre"},
    {"expenses by months", nullptr, false, "Ausgben"},
    {"expenses by years", "Ausgben", true, "Jahre"},
    {"interest and exemption", nullptr, false, "Zinsen/Freistellung"},
    {"interest per account", nullptr, false, "Zinsen je Konto"},
};

void withFinanceViews(benchmark::internal::Benchmark* b)
{
    for (int n : sizes())
        for (int v = 0; v < int(std::size(kFinanceViews)); ++v)
            b->Args({n, v});
}

void BM_FinancePageListType(benchmark::State& state)
{
    Opened o(int(state.range(0)));
    const FinanceView& v = kFinanceViews[state.range(1)];
    state.SetLabel(v.label);
    const QString year = QString::number(busiestYear());
    std::unique_ptr<RecordingShell> shell;
    TAB_ANALYSEFINKONTO* p = nullptr;
    bool ok = true;
    int rows = 0;
    measure(
        state, plainReadPass,
        [&](int) {
            if (ok)
                ok = choose(p, v.period ? p->CB_ZEITRAUM : p->CB_LISTENART, QString::fromLatin1(v.choice));
        },
        [&](int) {
            shell = std::make_unique<RecordingShell>();
            p = financePage(openWindow(*shell));
            ok = p && choose(p, p->CB_JAHR, year) && choose(p, p->CB_KONTOHG, QStringLiteral("alle Konten"))
                 && (!v.before || choose(p, p->CB_LISTENART, QString::fromLatin1(v.before)));
        },
        [&](int) {
            rows = ok ? int(p->ADATEN.size()) : 0;
            if (rows == 0)
                state.SkipWithError("the list was not shown");
            shell.reset();
        });
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FinancePageListType)->Apply(withFinanceViews)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The tax page's first show on the window: income-tax accounts of a year.
void BM_TaxPageFirstShow(benchmark::State& state)
{
    measurePageCreate<TAB_ANALYSESTEUER>(state, [](TAB_ANALYSESTEUER& page) { page.SHOW(); });
}
BENCHMARK(BM_TaxPageFirstShow)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// A grid of 2,000 rows (an account column and the twelve months, sum and
// average) saved as a dBASE table.
void BM_GridExport2000(benchmark::State& state)
{
    Opened o(int(state.range(0)));
    RecordingShell shell;
    TABDW_ANALYSE* window = openWindow(shell);
    TAB_ANALYSE page(window, QStringLiteral("TAB_TEST"));
    QList<BARRAYCOLUMN> columns{{QStringLiteral("Sachkonto"), QStringLiteral("C"), 24, 0}};
    for (int m = 1; m <= 14; ++m)
        columns.append({m <= 12 ? QStringLiteral("Monat %1").arg(m) : QStringLiteral("Summe %1").arg(m),
                        QStringLiteral("C"), 12, 0});
    QList<QVariantList> rows;
    for (int r = 0; r < 2000; ++r) {
        QVariantList row{QStringLiteral("Konto %1").arg(r)};
        for (int m = 1; m <= 14; ++m)
            row << QStringLiteral("%1,%2").arg(r * 13 + m).arg(r % 100, 2, 10, QLatin1Char('0'));
        rows << row;
    }
    page.BB_DATEN->USE(new BARRAYSERVER(columns, rows, &page));
    gcExportPfad = client().dir.path() + QStringLiteral("/export/");
    QDir().mkpath(gcExportPfad);
    const QString file = gcExportPfad + QStringLiteral("Analyse.dbf");
    measure(
        state, plainReadPass, [&](int) { page.DBF_EXPORT(QStringLiteral("SK Ist")); },
        [&](int) {
            QFile::remove(file);
            client().dialogs.clear();
            client().dialogs.fileAnswers = {file};
        });
    if (QFile(file).size() < 2000 * 100)
        state.SkipWithError("the export wrote too little");
    state.counters["bytes"] = double(QFile(file).size());
}
BENCHMARK(BM_GridExport2000)->Apply(withSizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {
        for (int n : sizes())
            client().use(n); // generated before any timing
        registerAnalysisCommands();
    });
}
