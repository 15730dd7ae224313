#include "data/fieldfit.h"
#include "data/fieldspecs.h"
#include "framework/cmbstandard.h"
#include "framework/slestandard.h"
#include "platform/testing/testenv.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

class FieldFitTest : public VelkaroTest {};

TEST_F(FieldFitTest, WidthsComeFromTheTables)
{
    EXPECT_EQ(data::charFieldWidth("AFAObj", "Benennung"), 32);
    EXPECT_EQ(data::charFieldWidth("afaobj", "BENENNUNG"), 32);
    EXPECT_EQ(data::charFieldWidth("Budget", "ME"), 8);
    EXPECT_EQ(data::charFieldWidth("FinUG", "KontoNr"), 12);
    EXPECT_EQ(data::charFieldWidth("Budget", "PlanBetrag"), 0); // numeric
    EXPECT_EQ(data::charFieldWidth("Budget", "Nichts"), 0);
}

// Typed as a person types: the field stops at its width; a longer text
// pasted in is refused whole, with the field named, and nothing of it stays.
TEST_F(FieldFitTest, EditsKeepToTheirFieldWhileTypingAndRefuseALongerPaste)
{
    QWidget form;
    auto* name = new SLESTANDARD(&form);
    auto* unit = new CMBSTANDARD(&form);
    unit->setEditable(true);
    auto* account = new SLESTANDARD(&form);
    account->FIELDSPEC(ui::makeFieldSpec<FS_C24>()); // wider than its field
    data::limitToField(name, "AFAObj", "Benennung");
    data::limitToField(unit, "Budget", "ME");
    data::limitToField(account, "FinUG", "KontoNr");
    form.show();

    const QString longName = QStringLiteral("Esstisch Eiche massiv mit sechs Stuehlen und zwei Armlehnstuehlen, Versand");
    ASSERT_EQ(longName.size(), 74);
    struct Case {
        QLineEdit* edit;
        const char* field;
        int width;
    };
    const Case cases[] = {{name, "Benennung", 32}, {unit->lineEdit(), "ME", 8}, {account, "KontoNr", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        dialogs.clear();
        c.edit->setFocus();
        QTest::keyClicks(c.edit, longName);
        EXPECT_EQ(c.edit->text(), longName.left(c.width));
        EXPECT_TRUE(dialogs.shown.isEmpty());

        // Over a selection the typed text replaces it, up to the width.
        c.edit->selectAll();
        QTest::keyClicks(c.edit, QStringLiteral("Tisch"));
        EXPECT_EQ(c.edit->text(), QStringLiteral("Tisch"));

        QApplication::clipboard()->setText(longName);
        QTest::keyClick(c.edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.edit->text(), QStringLiteral("Tisch"));
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].text, tooLongText(QString::fromLatin1(c.field), c.width, 74 + 5));
        EXPECT_TRUE(dialogs.shown[0].text.contains(QString::fromLatin1(c.field)));

        // What fits is pasted as usual.
        QApplication::clipboard()->setText(QStringLiteral("12"));
        QTest::keyClick(c.edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.edit->text(), QStringLiteral("Tisch12"));
        EXPECT_EQ(dialogs.shown.size(), 1);
    }
}

// A digit picture caps its edit below the field: a longer paste, from the
// keyboard or from the edit's menu, is refused with a word, not cut.
TEST_F(FieldFitTest, APictureFieldRefusesALongerPasteAloud)
{
    QWidget form;
    auto* number = new SLESTANDARD(&form);
    ui::applyPicture(number, QStringLiteral("999999"));
    data::limitToField(number, "FinUG", "KontoNr");
    form.show();
    number->setFocus();
    QTest::keyClicks(number, QStringLiteral("12"));

    QApplication::clipboard()->setText(QStringLiteral("3456789"));
    QTest::keyClick(number, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(number->text(), QStringLiteral("12"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, tooLongText(QStringLiteral("KontoNr"), 6, 9));

    // The same through the edit's menu; what fits goes in.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), number->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(number, &click);
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            menu = m;
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().endsWith(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)))
            paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    EXPECT_EQ(number->text(), QStringLiteral("12"));
    EXPECT_EQ(dialogs.shown.size(), 2);
    QApplication::clipboard()->setText(QStringLiteral("345"));
    paste->trigger();
    EXPECT_EQ(number->text(), QStringLiteral("12345"));
    EXPECT_EQ(dialogs.shown.size(), 2);
    menu->close();
}
