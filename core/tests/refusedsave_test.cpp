// A payee, remark or unit stored from a form whose commit the disk refuses.
#include "core/neuanlage.h"
#include "core/tests/ledgerfixture.h"
#include "platform/os/filesync.h"

#include <functional>

namespace {

class RefusedSaveTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gcErlaubnis = QStringLiteral("111111");
    }
    void TearDown() override
    {
        os::setSyncHook(nullptr);
        LedgerTest::TearDown();
    }
};

// Each is told, answers "nothing stored" and keeps nothing: not in the files,
// not in memory for the next commit; a payee takes no assignment along.
TEST_F(RefusedSaveTest, ARefusedCommitKeepsNothing)
{
    addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "001"}, {"Benennung", "Vermieter"}});
    addRow(*goBemerkDB, {{"BA", "A"}, {"Benennung", "Miete"}});
    struct Case {
        const char* what;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"payee", [] { return EMPABSNEU("A", "03", "02", "Stadtwerke") != "000"; }},
        {"remark", [] { return BEMERKUNGNEU("A", "03", "02", "Strom") != 0; }},
        {"unit", [] { return storeNewUnit(nullptr, "Karton").has_value(); }},
    };
    table::DBSERVER* const tables[] = {goEmpfangDB.get(), goEmpZuordDB.get(), goBemerkDB.get(), goMeDB.get()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QList<QVariantList>> before;
        for (table::DBSERVER* t : tables)
            before << fieldValues(*t);
        dialogs.clear();
        dialogs.defaultAnswer = true;
        os::setSyncHook([](int) { return false; });
        const bool stored = c.run();
        os::setSyncHook(nullptr);
        EXPECT_FALSE(stored);
        EXPECT_TRUE(dialogs.texts().join("|").contains("Die Daten konnten nicht gespeichert werden"))
            << dialogs.texts().join("|").toStdString();
        for (int i = 0; i < int(std::size(tables)); ++i) {
            EXPECT_TRUE(tables[i]->COMMIT());
            EXPECT_EQ(fieldValues(*tables[i]), before[i]) << "table " << i;
        }
    }
}

} // namespace
