#include "search/buchexport.h"

#include "data/creators.h"
#include "data/exporttarget.h"
#include "data/opendbglobal.h"
#include "data/schema.h"
#include "data/store.h"
#include "framework/dlgprogress.h"
#include "platform/os/paths.h"
#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"
#include "platform/ui/dialogs.h"
#include "reports/reportcells.h"

#include <QFileInfo>
#include <QHash>
#include <array>

namespace recherche {

QString exportName(const QString& prefix, const QString& kindText, const QString& groupText)
{
    QString name = prefix + kindText + QLatin1Char(' ') + rt::Trim(groupText);
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

namespace {

// A name table looked up by key, each key once per export: the tables do
// not change while it runs.
class NameCache {
public:
    NameCache(table::DBSERVER* server, const char* order) : m_server(server)
    {
        if (m_server)
            m_server->SETORDER(QString::fromLatin1(order));
    }
    QString operator()(const QString& key)
    {
        auto it = m_names.constFind(key);
        if (it != m_names.cend())
            return *it;
        QString name;
        if (m_server && m_server->SEEK(key))
            name = m_server->FIELDGET(QStringLiteral("Benennung")).toString();
        m_names.insert(key, name);
        return name;
    }

private:
    table::DBSERVER* m_server;
    QHash<QString, QString> m_names;
};

// The export's fields in their order; the booking field each is copied from
// (empty for the names).
struct Column {
    const char* name;
    const char* source;
};
constexpr std::array<Column, 24> kColumns{{
    {"Datum", "Datum"},   {"BA", "BA"},           {"HG", "HG"},           {"UG", "UG"},
    {"SacheHG", nullptr}, {"SacheUG", nullptr},   {"Bemerkung", "Bemerkung"}, {"Menge", "Menge"},
    {"ME", "ME"},         {"Betrag", "Betrag"},   {"Saldo", "Saldo"},     {"WE", "WE"},
    {"KTO", "KTO"},       {"FinkontoHG", nullptr}, {"FinkontoUG", nullptr}, {"STKZ", "STKZ"},
    {"SteuerHG", nullptr}, {"SteuerUG", nullptr}, {"EAK", "EAK"},         {"Emp_Abs", nullptr},
    {"ND", "ND"},         {"InvNr", "InvNr"},     {"AusBuchDat", "AusBuchDat"}, {"ErfDatum", "ErfDatum"},
}};

QString fileNameOf(const QString& file)
{
    return QFileInfo(file).fileName();
}

} // namespace

BookingExport::Result BookingExport::run(table::DBSERVER& list, const QString& file)
{
    Result result;
    if (data::isProgramTable(file)) {
        result.error = data::programTableText(file);
        return result;
    }
    const QString target = os::resolve(data::chosenExportFile(file));
    if (!os::fileExists(target) && !BUCHDATEXPORT_NEU(file)) {
        result.error = QStringLiteral("Die Exportdatei ") + fileNameOf(target)
                       + QStringLiteral(" konnte nicht angelegt werden!\n") + table::lastTableError();
        return result;
    }
    table::DBSERVER out(target, true);
    if (!out.USED()) {
        result.error = QStringLiteral("Die Datei ") + fileNameOf(target)
                       + QStringLiteral(" kann nicht als Exportdatei geöffnet werden!\n") + out.lastError();
        return result;
    }

    // The fields the file has, by name; one narrower than the export's
    // would lose data, so such a file is refused as a whole.
    const data::TableDef* def = data::tableDef(QStringLiteral("BuchDat"));
    std::array<int, kColumns.size()> outPos{};
    for (size_t i = 0; i < kColumns.size(); ++i) {
        const QString name = QString::fromLatin1(kColumns[i].name);
        outPos[i] = out.FIELDPOS(name);
        if (outPos[i] == 0 || !def)
            continue;
        const table::FieldDef& want = def->fields.at(int(i));
        const table::FieldDef& have = out.fields().at(outPos[i] - 1);
        if (have.type != want.type || have.width < want.width || have.decimals < want.decimals) {
            result.error = QStringLiteral("Die Datei ") + fileNameOf(target) + QStringLiteral(" hat ein Feld ")
                           + name + QStringLiteral(" anderer Art oder Länge und kann den Export nicht aufnehmen!");
            return result;
        }
    }
    if (!goEADB) {
        result.error = QStringLiteral("Die Buchungsdaten sind nicht geöffnet!");
        return result;
    }
    table::DBSERVER& ea = *goEADB;
    std::array<int, kColumns.size()> inPos{};
    for (size_t i = 0; i < kColumns.size(); ++i)
        inPos[i] = kColumns[i].source ? ea.FIELDPOS(QString::fromLatin1(kColumns[i].source)) : 0;
    auto text = [&](int column) { return ea.FIELDGET(inPos[size_t(column)]).toString(); };

    DLGPROGRESS progress(m_owner);
    progress.CAPTION(QStringLiteral("Export ..."));
    progress.SHOW();
    progress.UPDATETEXT(QStringLiteral("Bitte warten ..."));

    NameCache category(goHGDB.get(), "SaHG");
    NameCache subCategory(goUGDB.get(), "SaUG");
    NameCache financeGroup(goFinHGDB.get(), "FinHG");
    NameCache account(goFinUGDB.get(), "FinHGUG");
    NameCache taxGroup(goSteuerHGDB.get(), "StHG");
    NameCache taxAccount(goSteuerUGDB.get(), "StUG");
    NameCache payee(goEmpfangDB.get(), "BAEAK");

    const std::uint32_t at = list.RECNO();
    std::vector<std::uint32_t> records;
    for (std::uint32_t r : list.orderRecords())
        if (!list.isHidden(r))
            records.push_back(r);
    result.total = int(records.size());
    progress.COUNT(result.total);

    for (std::uint32_t recno : records) {
        if (beforeBooking)
            beforeBooking(progress, result.written);
        if (!progress.UPDATEBAR(result.written + 1)) {
            const QString question = QStringLiteral("Soll der Datenexport abgebrochen werden?\r\n\r\nEs wurden erst ")
                                     + QString::number(result.written) + QStringLiteral(" von ")
                                     + QString::number(result.total) + QStringLiteral(" Datensätze exportiert!");
            if (ui::Dialogs::instance().question(m_owner, question, QStringLiteral("Export")))
                break;
            progress.ABBRUCH(false);
        }
        if (!ea.GOTO(recno))
            continue;
        const QString ba = text(1), hg = text(2), ug = text(3), kto = text(12), stkz = text(15);
        QString sacheHG = reportcells::transferCategoryText(rt::Trim(ba), hg);
        QString sacheUG;
        if (ba == QLatin1String("U"))
            sacheUG = account(reportcells::transferAccountKey(hg, ug));
        else if (sacheHG.isEmpty()) {
            sacheHG = category(ba + hg);
            sacheUG = subCategory(ba + hg + ug);
        }
        const QString names[] = {sacheHG,
                                 sacheUG,
                                 financeGroup(kto.left(1)),
                                 account(kto),
                                 taxGroup(ba + stkz.left(1)),
                                 taxAccount(ba + stkz),
                                 payee(ba + text(18))};
        bool ok = out.APPEND();
        int name = 0;
        for (size_t i = 0; ok && i < kColumns.size(); ++i) {
            const QVariant value = kColumns[i].source ? ea.FIELDGET(inPos[i]) : QVariant(names[name++]);
            if (outPos[i] > 0)
                ok = out.FIELDPUT(outPos[i], value);
        }
        if (!ok) {
            result.error = QStringLiteral("Der Export in die Datei ") + fileNameOf(target)
                           + QStringLiteral(" ist fehlgeschlagen!\n") + out.lastError();
            break;
        }
        ++result.written;
    }
    list.GOTO(at);
    if (!out.COMMIT() && result.error.isEmpty())
        result.error = out.lastError();
    out.CLOSE();
    progress.ENDDIALOG();
    return result;
}

} // namespace recherche
