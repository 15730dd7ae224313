/*
 * Tests the buttons that add a unit, a payee or a transfer remark from the text typed in the
 * booking form. Each test sets service.draft, queues the answers to the questions in
 * dialogs.answers, presses the button and then checks its result, the boxes shown and the tables.
 * The last test makes the disk refuse one table at a time to show that a new payee is stored
 * completely or not at all.
 */
#include "bookingfixture.h"

#include "platform/testing/refusingdisk.h"

class AdditionTest : public BookingTest {};

TEST_F(AdditionTest, NewUnit)
{
    service.draft = expense("1,00");
    service.draft.me = "  Stück";
    // The typed text loses its leading blanks and is padded to eight characters, so "  Stück" is
    // found as the stored "Stück   ".
    EXPECT_FALSE(service.PB_NEUME().has_value());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QString("Die Mengeneinheit Stück   \r\n wurde bereits gespeichert"));
    EXPECT_EQ(dialogs.shown[0].title, "Mengeneinheit Neu");

    // The word "ohne" counts as no unit, just like blanks or an empty field.
    for (const char* none : {"ohne", "  ", ""}) {
        dialogs.clear();
        service.draft.me = none;
        EXPECT_FALSE(service.PB_NEUME().has_value()) << none;
        EXPECT_EQ(shownTexts(), QStringList{"Es wurde keine Mengeneinheit \r\nim Eingabefeld eingetragen"}) << none;
    }

    const auto units = goMeDB->LASTREC();
    dialogs.clear();
    service.draft.me = " kWh";
    // Declining the question must leave the table as it was, hence the record count taken before.
    dialogs.answers = {false};
    EXPECT_FALSE(service.PB_NEUME().has_value());
    EXPECT_EQ(dialogs.shown[0].text, "Neue Mengeneinheit : kWh     \r\nwirklich hinzufügen ?");
    EXPECT_EQ(dialogs.shown[0].title, "Mengeneinheit hinzufügen");
    EXPECT_EQ(goMeDB->LASTREC(), units);
    dialogs.answers = {true};
    EXPECT_EQ(service.PB_NEUME(), QString("kWh     "));
    EXPECT_EQ(goMeDB->LASTREC(), units + 1);
    goMeDB->SETORDER("ME");
    EXPECT_TRUE(goMeDB->SEEK("kWh"));

    // A "0" in the fourth place takes away the right to add units. One box in all shows that the
    // refusal comes before the question.
    gcErlaubnis = "111011";
    dialogs.clear();
    service.draft.me = "Paket";
    EXPECT_FALSE(service.PB_NEUME().has_value());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, "Sie haben zum Hinzufügen von Mengeneinheiten\r\nkeine Berechtigung");
    EXPECT_EQ(dialogs.shown[0].title, "Achtung");
}

TEST_F(AdditionTest, NewPayeeTakesOverBookingsOfItsName)
{
    // Posts a booking whose payee is typed text without a key, the state that PB_EMPNEU later
    // picks up.
    auto typed = [&](const char* kind, const char* name) {
        BookingDraft d = kind[0] == 'A' ? expense("3,00") : income("3,00");
        d.empfangText = name;
        const BookingOutcome out = post(d);
        EXPECT_EQ(out.status, BookingOutcome::Status::Posted);
        return out.recno;
    };
    // The first two match the new payee in kind and name. "Kiosk am Eck" merely begins with that
    // name and the last one is income, so both must stay without a key.
    const quint32 a1 = typed("A", "Kiosk");
    const quint32 a2 = typed("A", "Kiosk");
    const quint32 other = typed("A", "Kiosk am Eck");
    const quint32 income = typed("E", "Kiosk");
    EXPECT_EQ(rt::Trim(bookingText(a1, "EAK")), "");

    service.draft = expense("1,00");
    service.draft.empfangText = "Kiosk";
    dialogs.answers = {true};
    EXPECT_EQ(service.PB_EMPNEU(), "002");
    EXPECT_EQ(bookingText(a1, "EAK"), "002");
    EXPECT_EQ(bookingText(a2, "EAK"), "002");
    EXPECT_EQ(rt::Trim(bookingText(other, "EAK")), "");
    EXPECT_EQ(rt::Trim(bookingText(income, "EAK")), "");
    goEmpZuordDB->SETORDER("BAEAKHGUG");
    // The link key joins kind A, payee 002, main group 06 and sub group 01.
    EXPECT_TRUE(goEmpZuordDB->SEEK("A0020601"));

    // In a transfer the button stores a remark of kind "U" for the to-account.
    service.draft = transfer("102", "301", "1,00");
    service.draft.empfangText = "Sparplan";
    dialogs.answers = {true};
    // "000" means no payee key, which is also the answer when the remark was stored.
    EXPECT_EQ(service.PB_EMPNEU(), "000");
    goBemerkDB->SETORDER("BemerkBA");
    ASSERT_TRUE(goBemerkDB->SEEK(rt::PadR("Sparplan", 24) + "U"));
    // To-account 301 is kept as main group "3 ", padded to two places, and sub group "01".
    EXPECT_EQ(textOf(*goBemerkDB, goBemerkDB->RECNO(), "HG") + textOf(*goBemerkDB, goBemerkDB->RECNO(), "UG"),
              "3 01");

    gcErlaubnis = "011111";
    dialogs.clear();
    service.draft = expense("1,00");
    service.draft.empfangText = "Neu";
    EXPECT_EQ(service.PB_EMPNEU(), "000");
    EXPECT_EQ(shownTexts(), QStringList{"Sie haben zum Erfassen der Buchungsdaten\r\nkeine Berechtigung"});
}

// The payee, its link and the bookings that take its key go in one commit:
// whichever of the three the disk refuses, the user is told, no table keeps
// any of it and no key is answered; done again, all of it is made.
TEST_F(AdditionTest, ANewPayeeRefusedAtAnyOfItsTablesKeepsNothing)
{
    BookingDraft d = expense("3,00");
    d.empfangText = "Kiosk";
    const quint32 typed = post(d).recno;
    ASSERT_NE(typed, 0u);
    const auto payees = goEmpfangDB->LASTREC();
    const auto links = goEmpZuordDB->LASTREC();
    // Draft and answer are set anew for each try, so that every attempt starts alike.
    auto addKiosk = [&] {
        service.draft = expense("1,00");
        service.draft.empfangText = "Kiosk";
        dialogs.answers = {true};
        return service.PB_EMPNEU();
    };
    for (const char* refused : {"Empf.DBF", "EmpZu.DBF", "EADB.DBF"}) {
        SCOPED_TRACE(refused);
        dialogs.clear();
        {
            RefusingDisk disk(RefusingDisk::table(QString::fromLatin1(refused)));
            EXPECT_EQ(addKiosk(), "000");
            // Proves that the attempt really reached the refused table; otherwise the unchanged
            // counts below would show nothing.
            EXPECT_GE(disk.refused(), 1);
        }
        EXPECT_TRUE(shownTexts().join(" | ").contains(QString::fromLatin1(refused), Qt::CaseInsensitive))
            << shownTexts().join(" | ").toStdString();
        EXPECT_EQ(goEmpfangDB->LASTREC(), payees);
        EXPECT_EQ(goEmpZuordDB->LASTREC(), links);
        EXPECT_EQ(rt::Trim(bookingText(typed, "EAK")), "");
    }
    // The key is still "002": the three failed attempts used up no number.
    EXPECT_EQ(addKiosk(), "002");
    EXPECT_EQ(bookingText(typed, "EAK"), "002");
    EXPECT_EQ(goEmpZuordDB->LASTREC(), links + 1);
}
