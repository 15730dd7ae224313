#include "data/umbuchtext.h"

#include "data/fields.h"
#include "data/opendbglobal.h"
#include "platform/rt/strings.h"
#include "framework/storefields.h"

namespace {

// Positions `server` on the row of `key`, appending one when there is none.
void seekOrAppend(table::DBSERVER& server, const QString& key)
{
    if (!server.SEEK(key))
        server.APPEND();
}

} // namespace

void UPDATE_UMBUCHTEXT()
{
    if (!goHGDB || !goUGDB || !goFinHGDB || !goFinUGDB)
        return;
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    if (goHGDB->SEEK(QStringLiteral("UA1")))
        return;
    goUGDB->SETORDER(QStringLiteral("SaUG"));
    goFinUGDB->SETORDER(QStringLiteral("FinHGUG"));
    goFinHGDB->SETORDER(QStringLiteral("FinHG"));

    // A refused row keeps none of them: a later commit would else write
    // the rows made before it, the marking group among them.
    const auto abandon = [] {
        dropUncommitted(*goUGDB);
        dropUncommitted(*goHGDB);
    };
    const QString U = QStringLiteral("U");
    for (goFinHGDB->GOTOP(); !goFinHGDB->EoF(); goFinHGDB->SKIP()) {
        const QString h = goFinHGDB->FIELDGET(fld::FinHG::HG).toString();

        seekOrAppend(*goHGDB, U + QStringLiteral("A") + h);
        if (!storeFields(*goHGDB, {{fld::HGDB::BA, U},
                                   {fld::HGDB::HG, QStringLiteral("A") + h},
                                   {fld::HGDB::Benennung, QStringLiteral("zum Finanzkonto")}}))
            return abandon();

        seekOrAppend(*goHGDB, U + QStringLiteral("E") + h);
        if (!storeFields(*goHGDB, {{fld::HGDB::BA, U},
                                   {fld::HGDB::HG, QStringLiteral("E") + h},
                                   {fld::HGDB::Benennung, QStringLiteral("vom Finanzkonto")}}))
            return abandon();

        goFinUGDB->SEEK(h);
        while (!goFinUGDB->EoF() && goFinUGDB->FIELDGET(fld::FinUG::HG).toString() == h) {
            const QString u = goFinUGDB->FIELDGET(fld::FinUG::UG).toString();
            // The category name holds 20 of the account name's 24 characters.
            const QString name = rt::Left(goFinUGDB->FIELDGET(fld::FinUG::Benennung).toString(), 20);
            for (const QString& dir : {QStringLiteral("A"), QStringLiteral("E")}) {
                seekOrAppend(*goUGDB, U + dir + h + u);
                if (!storeFields(*goUGDB, {{fld::UGDB::BA, U},
                                           {fld::UGDB::HG, dir + h},
                                           {fld::UGDB::UG, u},
                                           {fld::UGDB::Benennung, name}}))
                    return abandon();
            }
            goFinUGDB->SKIP();
        }
    }
    // The groups last: their row "UA1" marks the work as done, so a refusal
    // leaves it to be done again at the next open.
    if (!commitWhole(*goUGDB))
        dropUncommitted(*goHGDB);
    else
        (void)commitWhole(*goHGDB);
}
