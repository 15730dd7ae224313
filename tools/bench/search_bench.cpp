// Speed of the search on the generated client (200,000 bookings over 20
// years; VELKARO_BENCH_RECORDS sets another count): the free-text marking
// pass, the sums and voucher display of a list, the re-scopes of the finance
// page, the remark page's find, the voucher page's type filter and find, and
// the export of a whole list. The pages run in the search window of a shell
// offscreen, as the user drives them. Each benchmark reports its time and
// "x_plain", its time over the read-only plain pass of the same
// repetitions (timing.h).
#include "tools/bench/benchclient.h"

#include "data/opendbglobal.h"
#include "data/servers.h"
#include "framework/cmbstandard.h"
#include "framework/formpage.h"
#include "framework/globals.h"
#include "framework/slestandard.h"
#include "framework/tests/recordingshell.h"
#include "framework/workarea.h"
#include "platform/rt/dates.h"
#include "platform/table/dbserver.h"
#include "search/buchexport.h"
#include "search/recherchelogik.h"
#include "search/tab_recherche_beleg.h"
#include "search/tab_recherche_konten.h"
#include "search/tab_recherche_text.h"
#include "search/tabdw_recherche.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace benchclient;
using benchtiming::measure;

namespace {

// The search window of the run, opened on the generated client.
struct SearchWindow {
    RecordingShell shell;
    TABDW_RECHERCHE* window = nullptr;

    TABDW_RECHERCHE* open(const char* op)
    {
        (*ShellHost::registeredOperation(QString::fromLatin1(op)))(shell, {});
        window = qobject_cast<TABDW_RECHERCHE*>(findWorkArea(shell, QStringLiteral("TABDW_RECHERCHE")));
        if (!window)
            qFatal("no search window");
        return window;
    }
    template <class Page>
    Page* page(const char* op, const char* sym)
    {
        open(op);
        auto* p = dynamic_cast<Page*>(window->TABCONTROL()->GETPAGESYM(QString::fromLatin1(sym)));
        if (!p)
            qFatal("no page %s", sym);
        QApplication::processEvents();
        return p;
    }
};

SearchWindow& search()
{
    static SearchWindow* w = [] {
        auto* s = new SearchWindow;
        s->shell.window.show();
        return s;
    }();
    return *w;
}

template <class T>
T* control(QWidget* page, const char* name)
{
    T* c = page->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Chooses the entry of that value as the user does.
void choose(TAB_RECHERCHE* page, const char* name, const QString& value)
{
    auto* c = control<CMBSTANDARD>(page, name);
    const int i = c->findData(value);
    if (i < 0)
        qFatal("%s has no %s", name, qPrintable(value));
    c->setCurrentIndex(i);
    page->LISTBOXSELECT(c);
}

// The counter "listed": the rows of the server's scope.
void countListed(benchmark::State& state, table::DBSERVER& server)
{
    double listed = 0;
    for (server.GOTOP(); !server.EoF(); server.SKIP())
        ++listed;
    state.counters["listed"] = listed;
}

// The marking pass of the remark page over every booking. Two search texts
// take turns, so each run takes back the marks of the one before and sets
// its own: a few hundred changed, as the counter "changed" says.
void BM_MarkingPass(benchmark::State& state)
{
    const QString texts[] = {QStringLiteral("MIETE 12"), QStringLiteral("STROM 12")};
    int changed = 0;
    measure(state, plainReadPass, [&](int run) {
        const recherche::MarkResult r = recherche::markBookings(
            {recherche::MarkField::Remark, QStringLiteral("A"), texts[run % 2], QStringLiteral("Bemerkung")});
        if (!r.error.isEmpty())
            state.SkipWithError(qPrintable(r.error));
        changed = std::max(changed, r.marked + r.cleared);
    });
    state.counters["changed"] = changed;
}
BENCHMARK(BM_MarkingPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The sum of every expense of the client (the category page with kind
// "Ausgaben", all groups, all dates), on a server of its own.
void BM_SumOfKind(benchmark::State& state)
{
    auto server = data::newServer(QStringLiteral("EADB"));
    const auto scope = recherche::scopeFor(
        {recherche::PageKind::Sachkonto, QStringLiteral("A"), {}, {}, {}, QDate(2000, 1, 1), QDate(2024, 6, 15)});
    recherche::applyScope(*server, *scope);
    measure(state, plainReadPass, [&](int) {
        benchmark::DoNotOptimize(recherche::sumText(recherche::listSum(*server, QStringLiteral("A"))));
    });
    countListed(state, *server);
}
BENCHMARK(BM_SumOfKind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// One finance account's month: scope, sum and the voucher display of the
// last booking, a different month each run.
void BM_AccountMonth(benchmark::State& state)
{
    auto server = data::newServer(QStringLiteral("EADB"));
    measure(state, plainReadPass, [&](int run) {
        const QDate from(2005 + run % 18, 1 + run % 12, 1);
        const auto scope = recherche::scopeFor({recherche::PageKind::Finanzkonto, {}, QStringLiteral("1"),
                                                QStringLiteral("05"), {}, from, from.addMonths(1).addDays(-1)});
        recherche::applyScope(*server, *scope);
        benchmark::DoNotOptimize(recherche::sumText(recherche::listSum(*server, {})));
        benchmark::DoNotOptimize(recherche::voucherDisplay(server->RECNO()));
    });
    countListed(state, *server);
}
BENCHMARK(BM_AccountMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The finance page with all groups and kinds: a change of the from-date
// re-scopes to every booking; the grid then shows the last row.
void BM_RescopeAll(benchmark::State& state)
{
    auto* page = search().page<TAB_RECHERCHE_FINKONTO>("OPENRECHERCHE", "TAB_RECHERCHE_FINKONTO");
    choose(page, "CB_HGRUPPE", QString());
    choose(page, "CB_BA", control<CMBSTANDARD>(page, "CB_BA")->itemData(0).toString());
    auto* from = control<QDateEdit>(page, "DP_VONDAT");
    control<QDateEdit>(page, "DP_BISDAT")->setDate(QDate(2024, 6, 15));
    measure(state, plainReadPass, [&](int run) {
        from->setDate(QDate(2000, 1, 1 + run % 2));
        QApplication::processEvents();
    });
    state.counters["last"] = page->server()->RECNO();
}
BENCHMARK(BM_RescopeAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The same page on one account: a change of the to-date re-scopes to about
// one year of the account's bookings.
void BM_RescopeAccountYear(benchmark::State& state)
{
    auto* page = search().page<TAB_RECHERCHE_FINKONTO>("OPENRECHERCHE", "TAB_RECHERCHE_FINKONTO");
    choose(page, "CB_HGRUPPE", QStringLiteral("1"));
    choose(page, "CB_UGRUPPE", QStringLiteral("05"));
    auto* to = control<QDateEdit>(page, "DP_BISDAT");
    control<QDateEdit>(page, "DP_VONDAT")->setDate(QDate(2015, 1, 1));
    measure(state, plainReadPass, [&](int run) {
        to->setDate(QDate(2015, 12, 30 + run % 2));
        QApplication::processEvents();
    });
    countListed(state, *page->server());
}
BENCHMARK(BM_RescopeAccountYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The remark page's find over all remarks of the expenses: the marking pass,
// the re-scope to the marked bookings and the newest current.
void BM_RemarkFind(benchmark::State& state)
{
    auto* page = search().page<TAB_RECHERCHE_BEMERKUNG>("OPENRECHERCHEBEM", "TAB_RECHERCHE_BEMERKUNG");
    choose(page, "CB_BA", QStringLiteral("A"));
    auto* text = control<SLESTANDARD>(page, "SE_TEXTSUCHE");
    const QString texts[] = {QStringLiteral("miete 12"), QStringLiteral("strom 12")};
    measure(
        state, plainReadPass,
        [&](int) {
            page->PB_FIND();
            QApplication::processEvents();
        },
        [&](int run) { text->setText(texts[run % 2]); });
    countListed(state, *page->server());
}
BENCHMARK(BM_RemarkFind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

// The voucher page: a type chosen (the vouchers of that type by number),
// then a number found in it, with the details and bookings of the voucher
// found.
void BM_VoucherFilterFind(benchmark::State& state)
{
    auto* page = search().page<TAB_RECHERCHE_BELEG>("OPENRECHERCHEBELEG", "TAB_RECHERCHE_BELEG");
    auto* types = control<CMBSTANDARD>(page, "CB_BELEGART");
    const QString chosen[] = {QStringLiteral("KA"), QStringLiteral("ER"), QStringLiteral("KB")};
    measure(state, plainReadPass, [&](int run) {
        const QString type = chosen[run % 3];
        types->setCurrentIndex(types->findData(type));
        page->LISTBOXSELECT(types);
        page->FINDBELEG(type + QStringLiteral("%1%2").arg(10 + run % 10).arg(300 + run, 4, 10, QLatin1Char('0')));
        QApplication::processEvents();
    });
    state.counters["vouchers"] = page->voucherServer()->LASTREC();
}
BENCHMARK(BM_VoucherFilterFind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The export of the finance page's list of every booking to a new file,
// progress included.
void BM_ExportAll(benchmark::State& state)
{
    auto* page = search().page<TAB_RECHERCHE_FINKONTO>("OPENRECHERCHE", "TAB_RECHERCHE_FINKONTO");
    choose(page, "CB_HGRUPPE", QString());
    choose(page, "CB_BA", control<CMBSTANDARD>(page, "CB_BA")->itemData(0).toString());
    control<QDateEdit>(page, "DP_VONDAT")->setDate(QDate(2000, 1, 1));
    control<QDateEdit>(page, "DP_BISDAT")->setDate(QDate(2024, 6, 15));
    const QString file = client().dir.path() + QStringLiteral("/export.dbf");
    int written = 0;
    measure(
        state, plainReadPass,
        [&](int) {
            const auto r = recherche::BookingExport(page).run(*page->server(), file);
            if (!r.error.isEmpty())
                state.SkipWithError(qPrintable(r.error));
            written = r.written;
        },
        [&](int) { QFile::remove(file); });
    state.counters["written"] = written;
    QFile::remove(file);
}
BENCHMARK(BM_ExportAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(
        argc, argv, [] { openGeneratedClient(registerSearchCommands); }, [] { delete &search(); });
}
