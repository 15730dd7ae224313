// Speed of the inventory page's booking side on the household client: the
// three views over the 2,000 bookings with a useful life among 200,000, and
// renumbering the object that has 50 bookings.
#include "tools/bench/householdclient.h"

#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "household/inventar.h"

using householdclient::BigObject;
using householdclient::measure;
using householdclient::SpareNumber;

namespace {

// Puts the service on the object with `invNr`, as a click into the grid does.
void selectObject(InventoryService& s, const QString& invNr)
{
    goAfaObj->SETORDER(QStringLiteral("InvNr"));
    if (!goAfaObj->SEEK(invNr))
        qFatal("object %s missing", qPrintable(invNr));
    s.draft.gridRecno = goAfaObj->RECNO();
    s.draft.invNr = invNr;
    s.draft.ka = goAfaObj->FIELDGET(QStringLiteral("KA")).toString();
}

// 0 assigned (the object with 50 bookings), 1 not assigned, 2 disposed.
void BM_InventoryView(benchmark::State& state)
{
    const auto view = InventoryView(state.range(0));
    InventoryService s;
    qsizetype rows = 0;
    measure(state, [&] { rows = s.bookings(view).size(); }, [&] { selectObject(s, BigObject); });
    state.SetLabel(view == InventoryView::Zugeordnet        ? "zugeordnet"
                   : view == InventoryView::NichtZugeordnet ? "nicht zugeordnet"
                                                            : "ausgebucht");
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_InventoryView)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

// Renumbering through "Ändern": the object and its 50 bookings get the new
// number; each iteration renumbers there or back.
void BM_InventoryRenumber(benchmark::State& state)
{
    InventoryService s;
    auto& dialogs = benchclient::client().dialogs;
    QString current = BigObject;
    measure(
        state,
        [&] {
            const QString next = current == BigObject ? SpareNumber : BigObject;
            s.draft.invNr = next;
            if (s.PB_ANDERS() == 0)
                state.SkipWithError("renumbering refused");
            current = next;
        },
        [&] {
            gcErlaubnis = QStringLiteral("111111");
            dialogs.defaultAnswer = true;
            selectObject(s, BigObject);
            auto& o = goAfaObj;
            auto text = [&](const char* f) { return o->FIELDGET(QString::fromLatin1(f)).toString(); };
            s.draft.datum = o->FIELDGET(QStringLiteral("Datum")).toDate();
            s.draft.benennung = text("Benennung").trimmed();
            s.draft.betrag = o->fieldMoney(o->FIELDPOS(QStringLiteral("Betrag_BW"))).toString();
            s.draft.nd = QString::number(o->FIELDGET(QStringLiteral("ND")).toInt());
            s.draft.degressiv = text("Art") == QLatin1String("D");
            s.draft.afa = QString::number(o->FIELDGET(QStringLiteral("AfaSatz")).toDouble());
            s.draft.wjahr = QString::number(o->FIELDGET(QStringLiteral("WJahr")).toInt());
            s.draft.hg = text("HG");
            s.draft.ug = text("UG");
            s.draft.ausbuchDat = o->FIELDGET(QStringLiteral("AusBuchDat")).toDate();
            s.draft.ausbuch = s.draft.ausbuchDat.isValid();
        });
    // Back to the generated number for the benchmarks after this one; the
    // object's bookings all follow it.
    OPENDBGLOBAL();
    if (current != BigObject) {
        selectObject(s, current);
        s.draft.invNr = BigObject;
        s.PB_ANDERS();
    }
    selectObject(s, BigObject);
    state.counters["bookings"] = double(s.bookings(InventoryView::Zugeordnet).size());
    CLOSEDBGLOBAL();
    dialogs.defaultAnswer = false;
}
BENCHMARK(BM_InventoryRenumber)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

int main(int argc, char** argv) { return householdclient::run(argc, argv); }
