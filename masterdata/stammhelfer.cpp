#include "masterdata/stammhelfer.h"

#include "data/opendbglobal.h"
#include "framework/globals.h"
#include "framework/testerlaubt.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"
#include "platform/ui/dialogs.h"

#include <QDate>

namespace md {

QString fit(const QString& text, int width)
{
    return rt::PadR(text, width).left(width);
}

double readNumber(const QString& text)
{
    QString t = text.trimmed();
    // With a decimal comma the points can only group thousands.
    if (t.contains(QLatin1Char(',')))
        t.remove(QLatin1Char('.'));
    return rt::Val(t);
}

QString refusedRight(QWidget* owner, int right)
{
    const QString refusal = TESTERLAUBT(right);
    if (!refusal.isEmpty())
        ui::Dialogs::instance().warning(owner, refusal, gcAchtung);
    return refusal;
}

ShowDeleted::ShowDeleted() : m_before(table::SetDeleted(false)) {}
ShowDeleted::~ShowDeleted() { table::SetDeleted(m_before); }

std::uint32_t takeRecord(table::DBSERVER& server)
{
    bool reused = false;
    {
        ShowDeleted show;
        server.GOTOP();
        while (!server.EoF() && !server.DELETED())
            server.SKIP();
        if (!server.EoF() && server.DELETED())
            reused = server.RECALL();
    }
    if (!reused) {
        if (!server.APPEND())
            return 0;
    } else {
        clearRecord(server);
    }
    return server.RECNO();
}

void clearRecord(table::DBSERVER& server)
{
    const auto& fields = server.fields();
    for (int i = 0; i < fields.size(); ++i) {
        switch (fields[i].type) {
        case table::FieldType::Character: server.FIELDPUT(i + 1, QString()); break;
        case table::FieldType::Numeric: server.FIELDPUT(i + 1, 0); break;
        case table::FieldType::Date: server.FIELDPUT(i + 1, QDate()); break;
        case table::FieldType::Logical: server.FIELDPUT(i + 1, false); break;
        }
    }
}

QString field(table::DBSERVER& server, const char* name)
{
    return server.FIELDGET(QString::fromLatin1(name)).toString();
}

QString trimmed(table::DBSERVER& server, const char* name)
{
    return rt::Trim(field(server, name));
}

double number(table::DBSERVER& server, const char* name)
{
    return server.FIELDGET(QString::fromLatin1(name)).toDouble();
}

Money baseAmountOf(Money amount, const QString& we)
{
    if (we == gcBasisWE || !goWaehrungDB)
        return amount;
    goWaehrungDB->SETORDER(QStringLiteral("WaehrungWE"));
    double mwBasis = 1;
    if (goWaehrungDB->SEEK(gcBasisWE))
        mwBasis = number(*goWaehrungDB, "MW");
    double mw = 1, kursF = 0;
    if (goWaehrungDB->SEEK(we)) {
        mw = number(*goWaehrungDB, "MW");
        kursF = number(*goWaehrungDB, "KursF");
    }
    return amount.multiplied(std::max(1.0, mwBasis) * kursF / std::max(1.0, mw));
}

} // namespace md
