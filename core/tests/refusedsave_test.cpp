// A payee, remark or unit stored from a form whose commit the disk refuses.
#include "core/neuanlage.h"
#include "core/tests/ledgerfixture.h"

namespace {

class RefusedSaveTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gcErlaubnis = QStringLiteral("111111");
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
    dialogs.defaultAnswer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefusedSaveKeepsNothing(c.run, {goEmpfangDB.get(), goEmpZuordDB.get(), goBemerkDB.get(), goMeDB.get()});
    }
}

} // namespace
