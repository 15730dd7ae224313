/*
 * Builds small dialogs from FormSpec values and checks the Qt widgets that come out: their places,
 * styles, texts, input rules and button methods. Places in a spec are dialog units, which
 * buildForm turns into pixels with the units of the form's font; the tests then find each control
 * by its object name. One probe dialog holds a fixed mix of controls, another takes its rows from
 * the test. Modal runs go through the recorder's onExec, which plays the user. Further tests call
 * the helpers for units, pictures, fonts and focus directly.
 */
#include "platform/testing/testenv.h"
#include "platform/ui/fieldspec.h"
#include "platform/ui/forms.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QStyle>
#include <QStyleOption>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace ui;

namespace {

// A small dialog as the generated forms write them.
class DLG_PROBE_FRM : public DIALOGWINDOW {
public:
    explicit DLG_PROBE_FRM(QWidget* owner = nullptr, const QVariant& extra = {}) : DIALOGWINDOW(owner, true)
    {
        // The order matters: PREINIT runs before any control exists and can only keep the extra
        // value, while POSTINIT looks up FT_NAME and so needs the finished form.
        PREINIT(owner, extra);
        buildForm(spec());
        POSTINIT(owner, extra);
    }
    // The form's own hooks, found without virtual calls from the constructor.
    void PREINIT(QWidget*, const QVariant& extra) { preinitExtra = extra; }
    // Replaces the caption from the spec, so a test can tell by the label text that this ran after
    // the build.
    void POSTINIT(QWidget*, const QVariant&) { control<QLabel>("FT_NAME")->setText(QStringLiteral("gesetzt")); }

    // Several rows are there for one rule each: RB_A carries the Group style and so starts a
    // second radio group, CHB_LANG is far too narrow for its caption, CHB_VERSTECKT is hidden, and
    // PB_OHNE is a button that gets no method.
    static FormSpec spec()
    {
        return FormSpec{
            .name = QStringLiteral("DLG_PROBE_FRM"),
            .caption = QStringLiteral("Probe"),
            .place = QRect(10, 20, 200, 100),
            .font = {QStringLiteral("MS Shell Dlg"), 8},
            .controls = {
                {.id = 100, .name = QStringLiteral("FT_NAME"), .kind = ControlKind::FixedText,
                 .caption = QStringLiteral("&Name"), .place = QRect(8, 8, 40, 10)},
                {.id = 101, .name = QStringLiteral("SE_NAME"), .kind = ControlKind::Edit,
                 .place = QRect(50, 8, 80, 12), .picture = QStringLiteral("999999")},
                {.id = 102, .name = QStringLiteral("RB_1"), .kind = ControlKind::RadioButton,
                 .caption = QStringLiteral("Liste 1"), .place = QRect(8, 30, 60, 10)},
                {.id = 103, .name = QStringLiteral("RB_2"), .kind = ControlKind::RadioButton,
                 .caption = QStringLiteral("Liste 2"), .place = QRect(8, 42, 60, 10)},
                {.id = 104, .name = QStringLiteral("RB_A"), .kind = ControlKind::RadioButton,
                 .caption = QStringLiteral("A"), .place = QRect(80, 30, 60, 10), .style = style::Group},
                {.id = 105, .name = QStringLiteral("RB_B"), .kind = ControlKind::RadioButton,
                 .caption = QStringLiteral("B"), .place = QRect(80, 42, 60, 10)},
                {.id = 106, .name = QStringLiteral("CHB_VERSTECKT"), .kind = ControlKind::CheckBox,
                 .caption = QStringLiteral("x"), .place = QRect(8, 60, 60, 10), .style = style::Hidden},
                {.id = 107, .name = QStringLiteral("PB_OK"), .kind = ControlKind::PushButton,
                 .caption = QStringLiteral("Ok"), .place = QRect(140, 70, 50, 14), .style = style::Default,
                 .toolTip = QStringLiteral("Übernehmen"), .description = QStringLiteral("Daten übernehmen")},
                {.id = 108, .name = QStringLiteral("PB_OHNE"), .kind = ControlKind::PushButton,
                 .caption = QStringLiteral("Ohne"), .place = QRect(80, 70, 50, 14)},
                {.id = 109, .name = QStringLiteral("CHB_LANG"), .kind = ControlKind::CheckBox,
                 .caption = QStringLiteral("Ausgaben und Einnahmen mit Nachkomma Stellen"), .place = QRect(8, 86, 30, 10)},
            },
        };
    }
    QVariant preinitExtra;
};

// Adds to the form what a program would: the extra value 7 passed down to PREINIT, and a method
// for PB_OK that ends the dialog with 5. The method is set after the base constructor has built
// the button.
class DLG_PROBE : public DLG_PROBE_FRM {
public:
    explicit DLG_PROBE(QWidget* owner = nullptr) : DLG_PROBE_FRM(owner, 7)
    {
        setMethod(QStringLiteral("PB_OK"), [this] { ENDDIALOG(5); });
    }
};

// A small dialog of the given controls.
class DLG_LISTE_FRM : public DIALOGWINDOW {
public:
    // The rows are taken by value and moved into the spec, so each test can hand over a list made
    // on the spot.
    explicit DLG_LISTE_FRM(QList<ControlRow> controls) : DIALOGWINDOW(nullptr, true)
    {
        buildForm(FormSpec{
            .name = QStringLiteral("DLG_LISTE_FRM"),
            .caption = QStringLiteral("Liste"),
            .place = QRect(0, 0, 200, 60),
            .font = {QStringLiteral("MS Shell Dlg"), 8},
            .controls = std::move(controls),
        });
    }
};

// A drop-down list narrower than its items, as the analysis pages' list boxes.
const ControlRow kList{.id = 100, .name = QStringLiteral("CB_LISTENART"), .kind = ControlKind::Combo,
                       .place = QRect(8, 8, 50, 60), .style = style::DropDownList};

} // namespace

class FormsTest : public VelkaroTest {};

// Where a neighbour stands close beside it, a list stays short of it and
// opens its list wide enough instead; a date box grows to show its date.
TEST_F(FormsTest, ControlsGrowOnlyIntoFreeRoom)
{
    // A neighbour close beside the list, and a narrow date box.
    DLG_LISTE_FRM dlg({kList,
                       {.id = 101, .name = QStringLiteral("SE_NR"), .kind = ControlKind::Edit,
                        .place = QRect(60, 8, 40, 12)},
                       {.id = 102, .name = QStringLiteral("DP_DATUM"), .kind = ControlKind::DatePicker,
                        .place = QRect(8, 30, 20, 12)}});
    auto* combo = dlg.findChild<QComboBox*>(QStringLiteral("CB_LISTENART"));
    auto* neighbour = dlg.findChild<QWidget*>(QStringLiteral("SE_NR"));
    auto* date = dlg.findChild<QDateEdit*>(QStringLiteral("DP_DATUM"));
    ASSERT_TRUE(combo && neighbour && date);
    // The items arrive after the form is built, so the widths have to follow later inserts and
    // cannot be settled by buildForm alone.
    for (const char* item : {"Istwerte", "Vergleich Ist-Plan", "Zinsen/Freistellung"})
        combo->addItem(QString::fromUtf8(item));
    // The list spans units 8 to 58 and the neighbour starts at 60, so there are hardly two units
    // to grow into. right() is the last column inside the list, hence strictly less than the
    // neighbour's x.
    EXPECT_LT(combo->geometry().right(), neighbour->x());
    // The opened list may be wider than the closed box, so the longest item can still be read
    // there.
    EXPECT_GE(combo->view()->minimumWidth(),
              combo->fontMetrics().horizontalAdvance(QStringLiteral("Zinsen/Freistellung")));
    // Twenty units are too few for a date, but nothing stands to the right of this box, so it may
    // reach its size hint.
    EXPECT_GE(date->width(), date->sizeHint().width());
}

TEST_F(FormsTest, ComboBoxHoldsItsLongestItem)
{
    DLG_LISTE_FRM dlg({kList});
    auto* combo = dlg.findChild<QComboBox*>(QStringLiteral("CB_LISTENART"));
    ASSERT_NE(combo, nullptr);
    const int left = combo->x();
    // Asks the style for the part of the box that holds the text, without frame and arrow.
    // Comparing the outer width would pass even where the arrow covers the end of an item.
    auto textRoom = [combo] {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        return combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo).width();
    };
    combo->addItem(QStringLiteral("Istwerte"));
    // The width with one short item is the mark that the longer ones must exceed.
    const int narrow = combo->width();
    for (const char* item : {"Planwerte", "Vergleich Ist-Plan", "Zinsen/Freistellung"})
        combo->addItem(QString::fromUtf8(item));
    EXPECT_GE(textRoom(), combo->fontMetrics().horizontalAdvance(QStringLiteral("Zinsen/Freistellung")));
    EXPECT_GT(combo->width(), narrow);
    EXPECT_EQ(combo->x(), left); // it grows to the right
    // A picture to look at, where VELKARO_KEEP_SHOTS names a file.
    if (const QString keep = qEnvironmentVariable("VELKARO_KEEP_SHOTS"); !keep.isEmpty()) {
        // Index 3 is the last item added, the one whose width was checked above.
        combo->setCurrentIndex(3);
        dlg.grab().save(keep + QStringLiteral("-combo.png"));
    }
}

// A list measures only the items an insert adds; a removal or another font
// makes it measure them all again, so its list opens as wide as its items
// need now, as a list filled with them at once.
TEST_F(FormsTest, ComboListWidthFollowsItsItemsNow)
{
    // One list goes through inserts, a clear and new inserts; the other gets its items at once and
    // serves as the yardstick.
    DLG_LISTE_FRM filled({kList}), once({kList});
    auto* combo = filled.findChild<QComboBox*>(QStringLiteral("CB_LISTENART"));
    auto* other = once.findChild<QComboBox*>(QStringLiteral("CB_LISTENART"));
    ASSERT_TRUE(combo && other);
    const QStringList shortItems{QStringLiteral("Ist"), QStringLiteral("Plan"), QStringLiteral("Soll")};
    // An index past the end appends, so B comes first and the long text second; A then goes in at
    // 1 and pushes the long text to the end. The widest item is thus neither the first nor the
    // last one inserted.
    for (const QString& item : {QStringLiteral("B"), QStringLiteral("Vergleich Ist-Plan über alle Jahre"),
                                QStringLiteral("A")})
        combo->insertItem(1, item);
    // Taken while the long item is in the list. After the clear the width must fall below it, so a
    // width that only ever grew would fail here.
    const int wide = combo->view()->minimumWidth();
    combo->clear();
    // Inserting at 0 reverses the order to Soll, Plan, Ist; the width must depend on the items
    // alone, not on their order.
    for (const QString& item : shortItems)
        combo->insertItem(0, item);
    other->addItems(shortItems);
    EXPECT_LT(combo->view()->minimumWidth(), wide);
    EXPECT_EQ(combo->view()->minimumWidth(), other->view()->minimumWidth());
    QFont larger = combo->font();
    larger.setPointSize(larger.pointSize() * 2);
    for (QComboBox* box : {combo, other}) {
        box->setFont(larger);
        // One more insert after the font change. Both lists now hold the same four texts, and the
        // older ones must count with their width in the larger font, not the one measured before.
        box->addItem(QStringLiteral("Ist"));
    }
    EXPECT_EQ(combo->view()->minimumWidth(), other->view()->minimumWidth());
}

TEST_F(FormsTest, DialogUnitsFollowTheWindowsRule)
{
    // A horizontal unit is a quarter of the average character width, a vertical one an eighth of
    // the character height. So x 8 gives 8*6/4 = 12 and width 202 gives 303, while y 23 gives
    // 37.375, taken as 37, and height 79 gives 128.375, taken as 128.
    const DialogUnits du(6, 13);
    EXPECT_EQ(du.toPixels(QRect(8, 23, 202, 79)), QRect(12, 37, 303, 128));
    EXPECT_EQ(du.x(4), 6);
    EXPECT_EQ(du.y(8), 13);
    // From a font: a larger dialog font gives larger units.
    const DialogUnits small(resourceFont({QStringLiteral("MS Shell Dlg"), 8}));
    // The pixel sizes depend on the fonts of the machine, so the two fonts are only compared with
    // each other.
    const DialogUnits large(resourceFont({QStringLiteral("MS Shell Dlg"), 16}));
    EXPECT_GT(small.avgCharWidth(), 0);
    EXPECT_GT(large.avgCharWidth(), small.avgCharWidth());
    EXPECT_GT(large.charHeight(), small.charHeight());
}

TEST_F(FormsTest, BuildsControlsByNameWithCaptionsPlacesAndStyles)
{
    DLG_PROBE dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Probe"));
    // The name comes from the spec, so it is that of the form class and not of the class derived
    // from it.
    EXPECT_EQ(dlg.objectName(), QStringLiteral("DLG_PROBE_FRM"));
    EXPECT_EQ(dlg.preinitExtra.toInt(), 7);
    auto* label = dlg.findChild<QLabel*>(QStringLiteral("FT_NAME"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("gesetzt")); // POSTINIT ran after the build
    // The expected places are worked out with the dialog's own units, so they hold whatever font
    // the machine offers.
    const DialogUnits du = formUnits(&dlg);
    auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("SE_NAME"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), du.toPixels(QRect(50, 8, 80, 12)));
    EXPECT_EQ(dlg.size(), du.toPixels(QSize(200, 100)));
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("PB_OK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->toolTip(), QStringLiteral("Übernehmen"));
    // The dialog is never shown here, so isVisible would be false for all its controls; isHidden
    // tells only which one was hidden on its own account.
    EXPECT_TRUE(dlg.findChild<QCheckBox*>(QStringLiteral("CHB_VERSTECKT"))->isHidden());
    EXPECT_FALSE(dlg.findChild<QRadioButton*>(QStringLiteral("RB_1"))->isHidden());
    // A button whose text would be cut off grows to the right; one whose
    // text fits keeps its place.
    EXPECT_EQ(dlg.findChild<QCheckBox*>(QStringLiteral("CHB_VERSTECKT"))->geometry(), du.toPixels(QRect(8, 60, 60, 10)));
    // Thirty units cannot hold this caption, so the box becomes wider than its spec says. Only the
    // right edge moves: corner and height stay as given.
    const auto* lang = dlg.findChild<QCheckBox*>(QStringLiteral("CHB_LANG"));
    const QRect place = du.toPixels(QRect(8, 86, 30, 10));
    EXPECT_GT(lang->width(), place.width());
    EXPECT_GE(lang->width(), lang->sizeHint().width());
    EXPECT_EQ(lang->geometry().topLeft(), place.topLeft());
    EXPECT_EQ(lang->height(), place.height());

    // The picture "999999" admits six digits.
    QTest::keyClicks(edit, QStringLiteral("12a345678"));
    // The letter is dropped and the digits move up; 7 and 8 find no room after the sixth digit.
    EXPECT_EQ(edit->text(), QStringLiteral("123456"));
}

TEST_F(FormsTest, RadioButtonsFormTheirGroups)
{
    DLG_PROBE dlg;
    // Looks a button up by name at each use; a wrong name gives null and would crash the test at
    // the call.
    auto rb = [&](const char* n) { return dlg.findChild<QRadioButton*>(QString::fromLatin1(n)); };
    rb("RB_1")->click();
    rb("RB_A")->click();
    // RB_2 is clicked after RB_A on purpose. Qt by itself makes all radio buttons of one parent
    // exclusive, so without groups of their own this click would clear RB_A.
    rb("RB_2")->click();
    EXPECT_FALSE(rb("RB_1")->isChecked());
    EXPECT_TRUE(rb("RB_2")->isChecked());
    EXPECT_TRUE(rb("RB_A")->isChecked()); // other group untouched
    rb("RB_B")->click();
    EXPECT_FALSE(rb("RB_A")->isChecked());
    EXPECT_TRUE(rb("RB_2")->isChecked());
}

TEST_F(FormsTest, ButtonCallsTheMethodOfItsNameAndModalDialogAnswersResult)
{
    DLG_PROBE dlg;
    // Runs in place of the modal loop when SHOW is called. Had the click on PB_OHNE ended the
    // dialog, the result would not be the 5 that PB_OK sets.
    dialogs.onExec = [](QDialog* d) {
        d->findChild<QPushButton*>(QStringLiteral("PB_OHNE"))->click(); // no method: nothing happens
        d->findChild<QPushButton*>(QStringLiteral("PB_OK"))->click();
        // This value does not reach the caller: SHOW answers the 5 given to ENDDIALOG.
        return 0;
    };
    EXPECT_EQ(dlg.SHOW(), 5);
    EXPECT_EQ(dlg.RESULT(), 5);

    // Closed without a button (system menu, Esc): 0, cancelled.
    DLG_PROBE other;
    dialogs.onExec = [](QDialog* d) {
        d->reject();
        return 0;
    };
    EXPECT_EQ(other.SHOW(), 0);
    EXPECT_EQ(other.RESULT(), 0);
    // The method was set as PB_OK, so names are compared without regard to case.
    EXPECT_TRUE(other.hasMethod(QStringLiteral("pb_ok")));
    // The button exists on the form, but only a method that was set counts.
    EXPECT_FALSE(other.hasMethod(QStringLiteral("PB_OHNE")));
}

// Enter in a field presses only the button the form names as default; a
// form without one presses nothing, however its buttons are ordered.
TEST_F(FormsTest, EnterPressesOnlyTheNamedDefaultButton)
{
    const ControlRow edit{.id = 100, .name = QStringLiteral("SE_BETRAG"), .kind = ControlKind::Edit,
                          .place = QRect(8, 8, 80, 12), .style = style::TabStop};
    // The place follows from the id: 101 starts at unit 8 and 102 at 68, so two buttons 50 wide
    // stand side by side without touching.
    auto button = [](int id, const char* name, unsigned st) {
        return ControlRow{.id = id, .name = QString::fromLatin1(name), .kind = ControlKind::PushButton,
                          .caption = QString::fromLatin1(name), .place = QRect(8 + 60 * (id - 101), 30, 50, 14),
                          .style = st | style::TabStop};
    };
    struct Case {
        unsigned okStyle;
        int neuClicks, okClicks;
    };
    // PB_NEU comes first in both runs and must stay at zero clicks. A QDialog would otherwise let
    // Enter press an automatic default button, which push buttons in a dialog are unless told
    // otherwise.
    for (const Case c : {Case{0, 0, 0}, Case{style::Default, 0, 1}}) {
        DLG_LISTE_FRM dlg({edit, button(101, "PB_NEU", 0), button(102, "PB_OK", c.okStyle)});
        int neu = 0, ok = 0;
        // Counts clicks on the widgets themselves, so a press is noticed although no method is set
        // for either button.
        QObject::connect(dlg.findChild<QPushButton*>(QStringLiteral("PB_NEU")), &QPushButton::clicked, [&] { ++neu; });
        QObject::connect(dlg.findChild<QPushButton*>(QStringLiteral("PB_OK")), &QPushButton::clicked, [&] { ++ok; });
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        auto* field = dlg.findChild<QLineEdit*>(QStringLiteral("SE_BETRAG"));
        field->setFocus();
        // A digit goes in first, so Enter is pressed in a field that has just been edited, as in
        // real use.
        QTest::keyClicks(field, QStringLiteral("7"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(neu, c.neuClicks) << c.okStyle;
        EXPECT_EQ(ok, c.okClicks) << c.okStyle;
    }
}

TEST_F(FormsTest, DescriptionsBecomeToolTipsOnRequest)
{
    DLG_PROBE dlg;
    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("PB_OK"));
    EXPECT_EQ(ok->toolTip(), QStringLiteral("Übernehmen"));
    // PB_OK has both texts in its spec. The short one is the tool tip until this call puts the
    // description in its place.
    showDescriptionsAsToolTips(&dlg);
    EXPECT_EQ(ok->toolTip(), QStringLiteral("Daten übernehmen"));
}

TEST_F(FormsTest, NextDialogControlSkipsHiddenAndDisabledControlsAndWraps)
{
    QWidget w;
    // The order of creation is the tab order: a, hidden, disabled, b. The two that cannot take the
    // focus lie between the two that can.
    auto* a = new QLineEdit(&w);
    auto* hidden = new QLineEdit(&w);
    auto* disabled = new QLineEdit(&w);
    auto* b = new QLineEdit(&w);
    hidden->hide();
    disabled->setEnabled(false);
    w.show();
    w.activateWindow();
    // Without an active window hasFocus would be false for every field, so the test stops here if
    // activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    a->setFocus();
    nextDialogControl(&w, a, false);
    EXPECT_TRUE(b->hasFocus());
    // From b, the last field, the search goes round to a; the next call, with true, starts at a
    // and has to end at b again.
    nextDialogControl(&w, b, false);
    EXPECT_TRUE(a->hasFocus());
    nextDialogControl(&w, a, true);
    EXPECT_TRUE(b->hasFocus());
}

TEST_F(FormsTest, PicturesOfTheLibrary)
{
    struct Case {
        QString picture;
        QString type;
        int length;
        int decimals;
        QString typed;
        QString expected;
    };
    // Traced: @! turns letters into capitals; XXX stops after three characters of any sort; length
    // 5 with 2 decimals refuses the third decimal of 12,345; length 2 without decimals drops the
    // comma and then has no room for the 3; @D admits ten characters with the dots although the
    // length is 8.
    const Case cases[] = {
        {QStringLiteral("@!"), QStringLiteral("C"), 0, 0, QStringLiteral("abc1"), QStringLiteral("ABC1")},
        {QStringLiteral("XXX"), QStringLiteral("C"), 3, 0, QStringLiteral("a1-z"), QStringLiteral("a1-")},
        {QString(), QStringLiteral("N"), 5, 2, QStringLiteral("12,345"), QStringLiteral("12,34")},
        {QString(), QStringLiteral("N"), 2, 0, QStringLiteral("1,23"), QStringLiteral("12")},
        {QStringLiteral("@D"), QStringLiteral("D"), 8, 0, QStringLiteral("01.02.2024x9"), QStringLiteral("01.02.2024")},
    };
    for (const Case& c : cases) {
        QLineEdit e;
        applyPicture(&e, c.picture, c.type, c.length, c.decimals);
        // The keys are sent one by one, so a refused character is skipped and the following ones
        // are still tried.
        QTest::keyClicks(&e, c.typed);
        EXPECT_EQ(e.text(), c.expected) << c.picture.toStdString() << " " << c.type.toStdString();
    }
}

TEST_F(FormsTest, ResourceFontsKeepTheirNameAndUseTheMappedFamily)
{
    // The font keeps the name that was asked for, while QFontInfo tells the family really used for
    // drawing. That is the mapped one, or the named one where the machine has it.
    const QFont f = resourceFont({QStringLiteral("MS Sans Serif"), 10, true});
    EXPECT_EQ(f.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(f.pointSize(), 10);
    EXPECT_TRUE(f.bold());
    const QString shown = QFontInfo(f).family();
    EXPECT_TRUE(shown == QStringLiteral("Liberation Sans") || shown == QStringLiteral("MS Sans Serif"))
        << shown.toStdString();
}
