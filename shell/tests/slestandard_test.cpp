/*
 * Drives standard edit fields and a standard combo box in a real, active window with synthetic
 * keys, clicks and focus changes, then checks text, caret, colours, focus and callbacks. The
 * fixture builds a new form for each test, finds the controls by name and hands them to the test
 * body as plain pointers. Masks and brushes are globals: they are set before the form is built and
 * reset after it is destroyed. Some focus moves are posted instead of done at once, so the tests
 * concerned call settle() to deliver them before they look at the result.
 */
#include "data/fieldspecs.h"
#include "platform/testing/testenv.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "framework/cmbstandard.h"
#include "framework/globals.h"
#include "framework/slestandard.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

using namespace ui;

namespace {

// A form with three standard edits, a standard combo box and a default button.
class DLG_FELDER_FRM : public DIALOGWINDOW {
public:
    // The controls differ where the tests need it: SE_NAME and SE_KURS carry different field
    // specifications, SE_BETRAG and SE_NUR carry none, and SE_NUR is read-only. The focus tests
    // also rely on the listed order SE_NAME, SE_BETRAG, SE_KURS, so a field inserted between them
    // breaks those tests.
    DLG_FELDER_FRM() : DIALOGWINDOW(nullptr, false)
    {
        buildForm(FormSpec{
            .name = QStringLiteral("DLG_FELDER_FRM"),
            .caption = QStringLiteral("Felder"),
            .place = QRect(0, 0, 200, 120),
            .font = {QStringLiteral("MS Shell Dlg"), 8},
            .controls = {
                {.id = 100, .name = QStringLiteral("SE_NAME"), .kind = ControlKind::Edit, .place = QRect(8, 8, 80, 12),
                 .fieldSpec = makeFieldSpec<FS_C20>},
                {.id = 101, .name = QStringLiteral("SE_BETRAG"), .kind = ControlKind::Edit,
                 .place = QRect(8, 24, 80, 12)},
                {.id = 102, .name = QStringLiteral("SE_KURS"), .kind = ControlKind::Edit, .place = QRect(8, 40, 80, 12),
                 .fieldSpec = makeFieldSpec<FS_N12_2>},
                {.id = 103, .name = QStringLiteral("SE_NUR"), .kind = ControlKind::Edit, .place = QRect(8, 56, 80, 12),
                 .style = style::ReadOnly},
                {.id = 104, .name = QStringLiteral("CB_BEMERK"), .kind = ControlKind::Combo,
                 .place = QRect(8, 72, 80, 100), .fieldSpec = makeFieldSpec<FS_C24>},
                {.id = 105, .name = QStringLiteral("PB_OK"), .kind = ControlKind::PushButton,
                 .caption = QStringLiteral("Ok"), .place = QRect(120, 90, 50, 14), .style = style::Default},
            },
            .editMaker = makeControl<SLESTANDARD>,
            .comboMaker = makeControl<CMBSTANDARD>,
        });
        // PB_OK is the default button, so this counter also registers a Return pressed in an edit
        // field.
        setMethod(QStringLiteral("PB_OK"), [this] { ++okClicks; });
    }
    int okClicks = 0;
};

} // namespace

class SlestandardTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        // The reset comes before the assignments, so each test starts from exactly the masks and
        // brushes given here.
        resetGlobals();
        gcMaskeRechnen = QStringLiteral("1234567890,.+-*/()");
        gcMaskeZahl = QStringLiteral("1234567890,.");
        goBrushFokus = QBrush(QColor(255, 255, 160));
        goBrushNormal = QBrush(QColor(Qt::white));
        form = std::make_unique<DLG_FELDER_FRM>();
        form->show();
        form->activateWindow();
        // A widget reports hasFocus() only in the active window. If activation fails, the fatal
        // assertion in SetUp() keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        name = form->findChild<SLESTANDARD*>(QStringLiteral("SE_NAME"));
        betrag = form->findChild<SLESTANDARD*>(QStringLiteral("SE_BETRAG"));
        kurs = form->findChild<SLESTANDARD*>(QStringLiteral("SE_KURS"));
        nur = form->findChild<SLESTANDARD*>(QStringLiteral("SE_NUR"));
        bemerk = form->findChild<CMBSTANDARD*>(QStringLiteral("CB_BEMERK"));
        // findChild() matches both class and name, so a control made by the wrong maker shows up
        // here as null instead of crashing a test.
        ASSERT_TRUE(name && betrag && kurs && nur && bemerk);
    }
    void TearDown() override
    {
        // The form owns the controls, so the plain pointers below dangle from here on.
        form.reset();
        resetGlobals();
        VelkaroTest::TearDown();
    }
    static void settle() { QCoreApplication::processEvents(); }

    std::unique_ptr<DLG_FELDER_FRM> form;
    SLESTANDARD* name = nullptr;
    SLESTANDARD* betrag = nullptr;
    SLESTANDARD* kurs = nullptr;
    SLESTANDARD* nur = nullptr;
    CMBSTANDARD* bemerk = nullptr;
};

TEST_F(SlestandardTest, CalculationMaskDropsCharactersOutsideIt)
{
    betrag->MASKE(gcMaskeRechnen);
    betrag->setFocus();
    // The letters a and b and the space are not in the mask, so ten typed characters leave seven.
    QTest::keyClicks(betrag, QStringLiteral("12,50+3a b"));
    EXPECT_EQ(betrag->text(), QStringLiteral("12,50+3"));
    QTest::keyClick(betrag, Qt::Key_Backspace); // code 8 passes
    EXPECT_EQ(betrag->text(), QStringLiteral("12,50+"));
    QTest::keyClicks(betrag, QStringLiteral("(4*2)/1-0.5"));
    EXPECT_EQ(betrag->text(), QStringLiteral("12,50+(4*2)/1-0.5"));
    // Ctrl+Z (26) is dropped like any code of 25 and above outside the mask.
    QTest::keyClick(betrag, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(betrag->text(), QStringLiteral("12,50+(4*2)/1-0.5"));
}

TEST_F(SlestandardTest, EmptyMaskAcceptsEverythingAndPasteIsNotFiltered)
{
    betrag->setFocus();
    QTest::keyClicks(betrag, QStringLiteral("ab 1"));
    EXPECT_EQ(betrag->text(), QStringLiteral("ab 1"));

    betrag->clear();
    betrag->MASKE(gcMaskeZahl);
    // The x is not in gcMaskeZahl, so seeing it in the field proves that pasted text bypasses the
    // mask. Of the typed "y8" that follows, just the 8 gets through.
    QApplication::clipboard()->setText(QStringLiteral("x7"));
    QTest::keyClick(betrag, Qt::Key_V, Qt::ControlModifier); // code 22 passes
    EXPECT_EQ(betrag->text(), QStringLiteral("x7"));
    QTest::keyClicks(betrag, QStringLiteral("y8"));
    EXPECT_EQ(betrag->text(), QStringLiteral("x78"));
    // Assigning an empty mask removes the restriction.
    betrag->MASKE(QString());
    QTest::keyClicks(betrag, QStringLiteral("z"));
    EXPECT_EQ(betrag->text(), QStringLiteral("x78z"));
}

TEST_F(SlestandardTest, DownAndUpMoveTheFocus)
{
    betrag->setFocus();
    QTest::keyClick(betrag, Qt::Key_Down);
    EXPECT_TRUE(betrag->hasFocus()); // posted: the move follows the key
    settle();
    EXPECT_TRUE(kurs->hasFocus());
    QTest::keyClick(kurs, Qt::Key_Up);
    settle();
    EXPECT_TRUE(betrag->hasFocus());
    QTest::keyClick(betrag, Qt::Key_Up);
    settle();
    EXPECT_TRUE(name->hasFocus());
}

TEST_F(SlestandardTest, EnterMovesOnAndStillPressesTheDefaultButton)
{
    // Return has two effects that must not cancel each other: a posted move to the next field and
    // one press of the default button.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_TRUE(betrag->hasFocus());
    EXPECT_EQ(form->okClicks, 1);
}

TEST_F(SlestandardTest, FocusedFieldShowsTheFocusBrushAndLosesItOnLeaving)
{
    // There is no settle() in this test: the colours must already be right when setFocus()
    // returns.
    betrag->setFocus();
    EXPECT_EQ(fieldBackground(betrag).color(), goBrushFokus.color());
    kurs->setFocus();
    EXPECT_EQ(fieldBackground(betrag).color(), goBrushNormal.color());
    EXPECT_EQ(fieldBackground(kurs).color(), goBrushFokus.color());
}

TEST_F(SlestandardTest, ReadOnlyFieldNeverChangesColour)
{
    // The field is compared with its own starting colour, so the test does not depend on which
    // colour that is. The last check rules out that it was the focus colour all along, which would
    // let the other comparisons pass for nothing.
    const QColor before = fieldBackground(nur).color();
    nur->setFocus();
    ASSERT_TRUE(nur->hasFocus());
    EXPECT_EQ(fieldBackground(nur).color(), before);
    name->setFocus();
    EXPECT_EQ(fieldBackground(nur).color(), before);
    EXPECT_NE(before, goBrushFokus.color());
}

TEST_F(SlestandardTest, CaretByTheTypeOfTheFieldSpecification)
{
    name->setText(QStringLiteral("Girokonto"));
    betrag->setText(QStringLiteral("12,50"));
    kurs->setText(QStringLiteral("1,95583"));
    nur->setText(QStringLiteral("fest"));
    // Focus is parked on the combo box first, because setFocus() on a field that already has the
    // focus sends no focus event, and the caret would not be placed.
    bemerk->setFocus();
    // Tab focus: the library selects all; character or no specification: caret at 0.
    for (SLESTANDARD* e : {name, betrag, nur}) {
        e->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(e->cursorPosition(), 0) << e->objectName().toStdString();
        EXPECT_FALSE(e->hasSelectedText()) << e->objectName().toStdString();
    }
    kurs->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(kurs->selectedText(), QStringLiteral("1,95583"));
}

TEST_F(SlestandardTest, KeyBlocksRunOnReleaseOnlyTheFirstOfAKey)
{
    QStringList ran;
    // Both blocks for 0x71 stay registered under the same key, and F2 runs the first one alone.
    // The block for 'A' shows that the control itself is passed in. F3 has no block and adds
    // nothing to the list.
    betrag->SETKEY(0x71, [&](SLESTANDARD*) { ran << QStringLiteral("erste"); })
        ->SETKEY(0x71, [&](SLESTANDARD*) { ran << QStringLiteral("zweite"); })
        ->SETKEY('A', [&](SLESTANDARD* c) { ran << c->objectName(); });
    betrag->setFocus();
    QTest::keyClick(betrag, Qt::Key_F2);
    QTest::keyClick(betrag, Qt::Key_A);
    QTest::keyClick(betrag, Qt::Key_F3);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("erste"), QStringLiteral("SE_BETRAG")}));
}

TEST_F(SlestandardTest, WhenRightMouseAndValidationBlocks)
{
    int when = 0, right = 0;
    betrag->WHENBLOCK([&](SLESTANDARD*) { ++when; });
    betrag->SETRIGHTMOUSEKEY([&](SLESTANDARD*) { ++right; });
    bool ok = false;
    // The block reads ok by reference, so setting the variable later turns the refusal into
    // consent without a new block.
    betrag->VALIDBLOCK([&](SLESTANDARD*) { return ok; });
    betrag->setFocus();
    EXPECT_EQ(when, 1);
    QTest::mouseClick(betrag, Qt::RightButton);
    QTest::mouseClick(betrag, Qt::LeftButton);
    EXPECT_EQ(right, 1);

    // A refusing validation keeps the focus in the field.
    kurs->setFocus();
    settle();
    EXPECT_TRUE(betrag->hasFocus());
    // The form records the outcome of the validation: VALID turns false and CURRENTCONTROL names
    // the field that refused. The next accepted change of focus sets VALID back to true.
    EXPECT_EQ(form->property("VALID").toBool(), false);
    EXPECT_EQ(form->property("CURRENTCONTROL").toString(), QStringLiteral("SE_BETRAG"));
    ok = true;
    kurs->setFocus();
    settle();
    EXPECT_TRUE(kurs->hasFocus());
    EXPECT_EQ(form->property("VALID").toBool(), true);
}

TEST_F(SlestandardTest, ComboBoxFocusBrushHeightAndSpecification)
{
    bemerk->setFocus();
    EXPECT_EQ(fieldBackground(bemerk).color(), goBrushFokus.color());
    name->setFocus();
    EXPECT_EQ(fieldBackground(bemerk).color(), goBrushNormal.color());
    EXPECT_EQ(bemerk->EDITHEIGHT(), 15);
    EXPECT_LT(bemerk->height(), formUnits(form.get()).y(100)); // the list is not part of the box
    ASSERT_NE(bemerk->FIELDSPEC(), nullptr);
    // Thirty characters are typed and 24 remain, the limit that comes from FS_C24.
    QTest::keyClicks(bemerk->lineEdit(), QString(30, QLatin1Char('k')));
    EXPECT_EQ(bemerk->currentText().size(), 24);

    // An owner that is read-only keeps the normal brush.
    form->setProperty("READONLY", true);
    // SE_NAME has held the focus since the brush check above, so this is a real change of focus
    // and not a call without effect.
    bemerk->setFocus();
    EXPECT_EQ(fieldBackground(bemerk).color(), goBrushNormal.color());
}
