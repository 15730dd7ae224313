// The booking entry page: construction, kinds, split and object mode, the
// list filter and the font zoom.
#include "household/tests/entryformfixture.h"

#include <QTest>

// Walks the form's specification and compares each control except CHB_AFA with the widget of the
// same name, so a control added to the form needs no new line here, only the counts adjusted.
TEST_F(EntryFormTest, ConstructionShowsTheResourceStates)
{
    TAB_BUCHUNGEN& p = open();
    int hidden = 0;
    for (const ui::ControlRow& row : TAB_BUCHUNG_FRM::formSpec().controls) {
        QWidget* w = p.findChild<QWidget*>(row.name);
        ASSERT_NE(w, nullptr) << row.name.toStdString();
        const bool shouldHide = row.style & ui::style::Hidden;
        // The journal page shows the object box at once.
        if (row.name == QLatin1String("CHB_AFA"))
            continue;
        EXPECT_EQ(w->isHidden(), shouldHide) << row.name.toStdString();
        hidden += shouldHide;
    }
    EXPECT_EQ(TAB_BUCHUNG_FRM::formSpec().controls.size(), 66);
    EXPECT_EQ(hidden, 14); // with CHB_AFA the 15 of the resource
    EXPECT_TRUE(p.oDCRB_AUSGABEN->isChecked());
    EXPECT_EQ(p.oDCCB_BELEGART->currentText(), "kein Beleg");
    EXPECT_EQ(p.oDCCB_BELEGART2->currentText(), "kein Beleg");
    EXPECT_EQ(p.oDCCB_ME->currentIndex(), 0);
    EXPECT_EQ(p.oDCCB_ME->currentText(), "");
    EXPECT_EQ(p.oCCPB_REST->text(), "Find");
    EXPECT_EQ(p.oCCPB_ANDERS->toolTip(), "Ändern des gewählten Datensatzes ");
    EXPECT_EQ(p.oDCFT_BUCHART->text(), "Ausgaben");
    EXPECT_EQ(p.nSplitLastRec, 0u);

    // The total takes amount expressions only, up to 20 characters.
    p.oDCSE_SUMME->setFocus();
    // Typed key by key, as a user would: a, b and x are dropped and 12+3,5*(2)/-1 remains. The
    // allowed characters and the length of 20 match gcMaskeRechnen and gcPictureBetrag, which the
    // fixture sets.
    QTest::keyClicks(p.oDCSE_SUMME, QStringLiteral("12a+3b,5*(2)/x-1"));
    EXPECT_EQ(p.oDCSE_SUMME->text(), "12+3,5*(2)/-1");
    p.oDCSE_SUMME->clear();
    QTest::keyClicks(p.oDCSE_SUMME, QString(30, QLatin1Char('1')));
    EXPECT_EQ(p.oDCSE_SUMME->text(), QString(20, QLatin1Char('1')));
}

TEST_F(EntryFormTest, TransferLayoutAndBackToExpenses)
{
    TAB_BUCHUNGEN& p = open();
    // Split mode and a remark are set first to give the switch something to clear: further down
    // the box is unchecked and the remark empty.
    p.oDCCHB_SPLITTING->setChecked(true);
    p.oDCCB_BEMERK->setEditText("Text");
    click(p.oDCRB_UMBUCHUNG);
    EXPECT_EQ(p.BUCHART(), "U");
    EXPECT_EQ(p.oDCFT_BUCHART->text(), "Umbuchung");
    EXPECT_TRUE(p.oDCFT_STEUERKONTO->isHidden());
    EXPECT_TRUE(p.oDCCB_STEUERHG->isHidden());
    EXPECT_TRUE(p.oDCCB_STEUERUG->isHidden());
    EXPECT_EQ(p.oDCFT_VOMFK->text(), "vom FK in EUR");
    EXPECT_FALSE(p.oDCFT_VOMFK->isHidden());
    EXPECT_EQ(p.oDCFT_MENGE->text(), "Belegart vom FK");
    EXPECT_EQ(p.oDCFT_EMPFANG->text(), "Bemerkung zum FK");
    EXPECT_EQ(p.oDCFT_SACHKONTO->text(), "Finanzkonto");
    EXPECT_TRUE(p.oDCCHB_SPLITTING->isHidden());
    EXPECT_FALSE(p.oDCCHB_SPLITTING->isChecked());
    EXPECT_TRUE(p.oDCSE_MENGE->isHidden());
    EXPECT_TRUE(p.oDCCB_ME->isHidden());
    // The quantity's label now names a voucher type, so quantity and unit have to give way to the
    // second voucher list.
    EXPECT_FALSE(p.oDCCB_BELEGART2->isHidden());
    EXPECT_TRUE(p.oCCPB_REST->isHidden());
    EXPECT_EQ(p.oDCCB_BEMERK->currentText(), "");
    // The first row chooses the from-account among the finance accounts.
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_HGRUPPE), QStringLiteral("1"));
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_UGRUPPE), QStringLiteral("101"));
    EXPECT_EQ(p.oDCRB_UMBUCHUNG->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(p.oDCRB_AUSGABEN->palette().color(QPalette::WindowText), QColor(0, 0, 0));

    // The way back has to undo the transfer layout; a control forgotten there would stay hidden or
    // wrongly labelled for the next expense.
    click(p.oDCRB_AUSGABEN);
    EXPECT_EQ(p.oDCFT_BUCHART->text(), "Ausgaben");
    EXPECT_FALSE(p.oDCFT_STEUERKONTO->isHidden());
    EXPECT_FALSE(p.oDCCB_STEUERHG->isHidden());
    EXPECT_FALSE(p.oDCSE_MENGE->isHidden());
    EXPECT_FALSE(p.oDCCB_ME->isHidden());
    EXPECT_EQ(p.oDCFT_MENGE->text(), "Menge");
    EXPECT_FALSE(p.oCCPB_REST->isHidden());
    EXPECT_EQ(p.oCCPB_REST->text(), "Find");
    EXPECT_TRUE(p.oDCCB_BELEGART2->isHidden());
    EXPECT_EQ(p.oDCFT_SACHKONTO->text(), "Sachkonto");
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_HGRUPPE), QStringLiteral("05"));
    EXPECT_FALSE(p.oDCCHB_SPLITTING->isHidden());
}

TEST_F(EntryFormTest, SplitModeDrawsAnSBNumberOnlyWithoutAVoucherType)
{
    // Numbers run in steps of ten behind the two-digit year: after SB..0010 the next one drawn is
    // 0020. The voucher is on yesterday's booking, so it can't come from the row the form shows.
    booking("101", today.addDays(-1), "-5,00", {{"Beleg", "SB" + today.toString("yy") + "0010"}});
    booking("101", today, "-7,00"); // the form shows this one: no voucher
    TAB_BUCHUNGEN& p = open();
    click(p.oDCCHB_SPLITTING);
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_BELEGART), QStringLiteral("SB"));
    EXPECT_EQ(p.oDCFT_BELEGART->text(), "SB");
    EXPECT_EQ(p.oDCSE_BELEG->text(), today.toString("yy") + "0020");
    // Split mode notes the last record of the table at its start; after construction the value is
    // 0.
    EXPECT_EQ(p.nSplitLastRec, goEADB->LASTREC());
    EXPECT_FALSE(p.oDCRB_UMBUCHUNG->isEnabled());
    EXPECT_EQ(p.oCCPB_REST->text(), "Rest");
    EXPECT_FALSE(p.oDCSE_SUMME->isHidden());
    EXPECT_EQ(p.oDCFT_SUMME2->text(), "bereits gebucht");
    // The type SB was drawn by split mode itself, so leaving takes it back with its number, unlike
    // the KA chosen by hand below.
    click(p.oDCCHB_SPLITTING);
    EXPECT_EQ(p.oDCCB_BELEGART->currentText(), "kein Beleg");
    EXPECT_EQ(p.oDCSE_BELEG->text(), "");
    EXPECT_TRUE(p.oDCRB_UMBUCHUNG->isEnabled());
    EXPECT_EQ(p.oCCPB_REST->text(), "Find");
    EXPECT_TRUE(p.oDCSE_SUMME->isHidden());

    // A voucher type chosen before stays with its number, both ways.
    p.CHOOSE(p.oDCCB_BELEGART, "KA");
    const QString number = p.oDCSE_BELEG->text();
    // KA counts on its own: no KA voucher is stored yet, so it starts at 0010 although SB has used
    // that number.
    EXPECT_EQ(number, today.toString("yy") + "0010");
    click(p.oDCCHB_SPLITTING);
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_BELEGART), QStringLiteral("KA"));
    EXPECT_EQ(p.oDCSE_BELEG->text(), number);
    click(p.oDCCHB_SPLITTING);
    EXPECT_EQ(TAB_BUCHUNG::value(p.oDCCB_BELEGART), QStringLiteral("KA"));
    EXPECT_EQ(p.oDCSE_BELEG->text(), number);
}

TEST_F(EntryFormTest, ZoomChangesFontsOnlyWhenTheSizeChanges)
{
    TAB_BUCHUNGEN& p = open();
    EXPECT_EQ(p.oDCFT_BA->font().family(), "Microsoft Sans Serif");
    EXPECT_TRUE(p.oDCFT_BA->font().bold());
    EXPECT_EQ(p.oDCSE_BETRAG->font().pointSize(), 10);
    const double width = p.oDCBB_BUCHDAT->GETCOLUMN(1)->WIDTH();
    // 8 is the size applied at construction. A needless second pass would be seen at this label,
    // which loses its bold type when the fonts are set anew.
    window->NEFONT = 8;
    p.ZOOMFONT(); // the size applied already: nothing changes
    EXPECT_TRUE(p.oDCFT_BA->font().bold());
    window->NEFONT = 11;
    p.ZOOMFONT();
    EXPECT_EQ(p.nFontSize(), 11);
    for (QWidget* w : std::initializer_list<QWidget*>{p.oDCFT_BA, p.oDCCB_HGRUPPE, p.oCCPB_BUCHEN, p.oDCFT_VOMFK}) {
        EXPECT_EQ(w->font().family(), "Microsoft Sans Serif") << w->objectName().toStdString();
        EXPECT_EQ(w->font().pointSize(), 11) << w->objectName().toStdString();
        EXPECT_FALSE(w->font().bold());
    }
    // Amounts, balance and useful life use a fixed-pitch font two points larger: 8 gave 10 above,
    // 11 gives 13.
    for (QWidget* w : std::initializer_list<QWidget*>{p.oDCSE_BETRAG, p.oDCSE_SUMME2, p.oDCFT_SALDO, p.oDCSE_ND}) {
        EXPECT_EQ(w->font().family(), "Courier New") << w->objectName().toStdString();
        EXPECT_EQ(w->font().pointSize(), 13);
    }
    EXPECT_TRUE(p.oDCFT_BUCHART->font().bold());
    EXPECT_EQ(p.oDCFT_BUCHART->font().pointSize(), 13);
    // Column widths grow in the ratio of the new size to the old one: 80 would become 80 * 11 / 8
    // = 110.
    EXPECT_NEAR(p.oDCBB_BUCHDAT->GETCOLUMN(1)->WIDTH(), width * 11 / 8, 0.01);
}

TEST_F(EntryFormTest, ConstantGridFontKeepsTheGridAsItIs)
{
    // Both globals have to be set before open(), as the grid gets its font while the page is being
    // built.
    glFontBrowser = true;
    gnFontKonstant = 9;
    TAB_BUCHUNGEN& p = open();
    EXPECT_EQ(p.oDCBB_BUCHDAT->FONT().pointSize(), 9);
    const double width = p.oDCBB_BUCHDAT->GETCOLUMN(1)->WIDTH();
    window->NEFONT = 11;
    p.ZOOMFONT();
    EXPECT_EQ(p.oDCBB_BUCHDAT->FONT().pointSize(), 9);
    EXPECT_DOUBLE_EQ(p.oDCBB_BUCHDAT->GETCOLUMN(1)->WIDTH(), width);
    // The fixed size holds for the grid; the label of the list still follows the zoom.
    EXPECT_EQ(p.oDCFT_LISTE->font().pointSize(), 11);
}

TEST_F(EntryFormTest, ObjectBoxProposesFiveYearsAgainAfterAnIncome)
{
    TAB_BUCHUNGEN& p = open();
    EXPECT_FALSE(p.oDCCHB_AFA->isHidden());
    click(p.oDCCHB_AFA);
    EXPECT_EQ(p.oDCSE_ND->text(), "5");
    EXPECT_FALSE(p.oDCSE_ND->isHidden());
    p.oDCSE_ND->setText("8");
    // Income knows no object: box and field are hidden, but the tick stays. That is why returning
    // to expenses proposes a useful life again, 5 and not the 8 typed before.
    click(p.oDCRB_EINNAHMEN);
    EXPECT_TRUE(p.oDCCHB_AFA->isHidden());
    EXPECT_TRUE(p.oDCSE_ND->isHidden());
    EXPECT_TRUE(p.oDCCHB_AFA->isChecked());
    click(p.oDCRB_AUSGABEN);
    EXPECT_FALSE(p.oDCCHB_AFA->isHidden());
    EXPECT_EQ(p.oDCSE_ND->text(), "5");
    // A business main group names the box "Abschreibung", a household one "Inventarliste".
    p.CHOOSE(p.oDCCB_HGRUPPE, "07");
    EXPECT_EQ(p.oDCCHB_AFA->text(), "Abschreibung");
    p.CHOOSE(p.oDCCB_HGRUPPE, "06");
    EXPECT_EQ(p.oDCCHB_AFA->text(), "Inventarliste");
}

TEST_F(EntryFormTest, KindFilterListsOnlyTheChosenKind)
{
    // The income is the older booking, so the form opens on the expense and the filter has to move
    // the selection away from it.
    const quint32 income = booking("101", today.addDays(-3), "50,00", {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}});
    const quint32 expense = booking("101", today.addDays(-1), "-5,00", {{"HG", "06"}, {"UG", "01"}});
    TAB_BUCHUNGEN& p = open();
    table::DBSERVER* s = p.gridServer();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->RECNO(), expense);
    click(p.oDCRB_EINNAHMEN);
    click(p.oDCCHB_BUCHART);
    // The filter is a change of order plus a scope: EABA is keyed by the kind, and the scope E
    // leaves only income.
    EXPECT_EQ(s->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "EABA");
    EXPECT_EQ(s->ORDERINFO(table::DBOI_SCOPETOP).toString(), "E");
    EXPECT_EQ(s->RECNO(), income); // the expense gave way to the last income
    EXPECT_EQ(p.oDCBB_BUCHDAT->ROWCOUNT(), 1);
    click(p.oDCCHB_BUCHART);
    EXPECT_EQ(s->ORDERINFO(table::DBOI_NAME).toString().toUpper(), "EADATUM");
    EXPECT_EQ(s->RECNO(), income); // the selected booking stays
    EXPECT_EQ(p.oDCBB_BUCHDAT->ROWCOUNT(), 2);
}

TEST_F(EntryFormTest, KindButtonsAndBoxesArmThePostingButtonsButNotTheFilter)
{
    TAB_BUCHUNGEN& p = open();
    // This imitates the state after a posting: button off and caption changed. Choosing a kind
    // begins a new entry and arms the button again; filtering the list must not.
    p.oCCPB_BUCHEN->setEnabled(false);
    p.oCCPB_BUCHEN->setText("Gebucht!");
    click(p.oDCCHB_BUCHART);
    EXPECT_FALSE(p.oCCPB_BUCHEN->isEnabled());
    click(p.oDCRB_EINNAHMEN);
    EXPECT_TRUE(p.oCCPB_BUCHEN->isEnabled());
    EXPECT_TRUE(p.oCCPB_ANDERS->isEnabled());
    EXPECT_EQ(p.oCCPB_BUCHEN->text(), "Buchen");
}
