#include "household/tests/entryformfixture.h"

// "Neuer Beleg" on a type whose numbers of the year are all taken: no number,
// and the user is told why instead of facing an empty field.
TEST_F(EntryFormTest, NewVoucherTellsWhenTheYearsNumbersAreUsedUp)
{
    const QString yy = today.toString("yy");
    booking("101", today, "-1,00", {{"Beleg", "KA" + yy + "9999"}});
    TAB_BUCHUNGEN& p = open();
    p.CHOOSE(p.oDCCB_BELEGART, "KA");
    EXPECT_EQ(p.oDCSE_BELEG->text(), "");
    EXPECT_TRUE(dialogs.shown.isEmpty()); // choosing the type stays silent

    p.PB_NEUBELEG();
    EXPECT_EQ(p.oDCSE_BELEG->text(), "");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Für die Belegart KA sind im Jahr " + QString::number(today.year())
                                         + " alle Belegnummern vergeben!");
    EXPECT_EQ(dialogs.shown[0].title, "A C H T U N G");

    // Another type still gets its first number.
    dialogs.clear();
    p.CHOOSE(p.oDCCB_BELEGART, "KB");
    p.PB_NEUBELEG();
    EXPECT_EQ(p.oDCSE_BELEG->text(), yy + "0010");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}
