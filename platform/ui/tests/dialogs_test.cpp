#include "platform/testing/testenv.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class DialogsTest : public VelkaroTest {};

TEST_F(DialogsTest, QuestionGetsScriptedAnswerWithoutBlocking)
{
    dialogs.answers = {true, false};
    auto& d = ui::Dialogs::instance();
    EXPECT_TRUE(d.question(nullptr, QStringLiteral("Wirklich?\r\nJa oder nein")));
    EXPECT_FALSE(d.question(nullptr, QStringLiteral("Noch einmal?"), QStringLiteral("Frage")));
    EXPECT_FALSE(d.question(nullptr, QStringLiteral("Und?")));
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Question);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(dialogs.shown[1].title, QStringLiteral("Frage"));
    EXPECT_EQ(ui::displayText(dialogs.shown[0].text), QStringLiteral("Wirklich?\nJa oder nein"));
}

TEST_F(DialogsTest, ModalDialogIsPlayedByTheTest)
{
    QDialog dlg;
    auto* edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("SLE_NAME"));
    dialogs.onExec = [](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("SLE_NAME"))->setText(QStringLiteral("HANS"));
        return 1;
    };
    EXPECT_EQ(ui::Dialogs::instance().exec(&dlg), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("HANS"));
    ASSERT_EQ(dialogs.executed.size(), 1);
}

TEST(RealDialogs, MessageBoxRunsHeadless)
{
    // The real question box shows German buttons; close it from the event loop.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            for (auto* b : w->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("&Nein"))
                    b->click();
    });
    ui::Dialogs real;
    EXPECT_FALSE(real.question(nullptr, QStringLiteral("Möchten Sie?")));
}
