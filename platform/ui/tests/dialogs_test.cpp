/*
 * Checks the message boxes, questions and file dialogs behind ui::Dialogs from two sides. The
 * DialogsTest cases script the answers first, call through the shared instance and then read back
 * from the recorder what was asked. The RealDialogs cases build a ui::Dialogs of their own, whose
 * calls block, so each queues a timer beforehand that closes the box from inside its event loop.
 * One further test switches the process to German dates and puts the earlier settings back.
 */
#include "platform/testing/testenv.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/translations.h"

#include <QDate>
#include <QLocale>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class DialogsTest : public VelkaroTest {};

TEST_F(DialogsTest, QuestionGetsScriptedAnswerWithoutBlocking)
{
    // The answers are used up in order. The third question finds none left and gets false, so an
    // unscripted question counts as a no.
    dialogs.answers = {true, false};
    auto& d = ui::Dialogs::instance();
    EXPECT_TRUE(d.question(nullptr, QStringLiteral("Wirklich?\r\nJa oder nein")));
    EXPECT_FALSE(d.question(nullptr, QStringLiteral("Noch einmal?"), QStringLiteral("Frage")));
    EXPECT_FALSE(d.question(nullptr, QStringLiteral("Und?")));
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Question);
    // The first question gave no title and gets the default one; the second brought its own.
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("A C H T U N G"));
    EXPECT_EQ(dialogs.shown[1].title, QStringLiteral("Frage"));
    EXPECT_EQ(ui::displayText(dialogs.shown[0].text), QStringLiteral("Wirklich?\nJa oder nein"));
}

TEST_F(DialogsTest, TextsOfOneKindKeepTheirOrder)
{
    auto& d = ui::Dialogs::instance();
    // The error stands between the two warnings, so the filter by kind has to skip it and still
    // keep the order of the calls.
    d.warning(nullptr, QStringLiteral("erste Warnung"));
    d.error(nullptr, QStringLiteral("Fehler"));
    d.warning(nullptr, QStringLiteral("zweite Warnung"));
    EXPECT_EQ(dialogs.texts(ui::BoxKind::Warning), QStringList({"erste Warnung", "zweite Warnung"}));
    EXPECT_EQ(dialogs.texts(ui::BoxKind::Error), QStringList{"Fehler"});
    EXPECT_TRUE(dialogs.texts(ui::BoxKind::Info).isEmpty());
}

TEST_F(DialogsTest, ModalDialogIsPlayedByTheTest)
{
    QDialog dlg;
    auto* edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("SLE_NAME"));
    // Plays the person at the dialog: it fills the field, and its return value becomes the result
    // of exec.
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
        // The timer fires only once an event loop runs, here the one of the box, so it must be
        // queued before the question is asked. The button is found by its full text including the
        // & of the shortcut; with another caption nothing would be clicked and the box would stay
        // open.
        for (QWidget* w : QApplication::topLevelWidgets())
            for (auto* b : w->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("&Nein"))
                    b->click();
    });
    ui::Dialogs real;
    EXPECT_FALSE(real.question(nullptr, QStringLiteral("Möchten Sie?")));
}

TEST(GermanLocale, DatesAndMonthNamesAreGermanWhateverTheMachine)
{
    // A default-constructed QLocale is a copy of the current default, kept here to be restored at
    // the end.
    const QLocale previous;
    const QByteArray previousTime = qgetenv("LC_TIME");
    // Starts from a value that is not German, so the German one checked below can only come from
    // useGermanLocale.
    qputenv("LC_TIME", "C");
    ui::useGermanLocale();
    const QDate day(2026, 12, 3);
    // Must be built after the switch, since it takes the default locale of this moment.
    const QLocale l;
    EXPECT_TRUE(l.dateFormat(QLocale::ShortFormat).startsWith(QStringLiteral("dd.MM.")));
    EXPECT_EQ(l.monthName(12), QStringLiteral("Dezember"));
    EXPECT_EQ(l.toString(day, QLocale::LongFormat), QStringLiteral("Donnerstag, 3. Dezember 2026"));
    EXPECT_EQ(qgetenv("LC_TIME"), QByteArray("de_DE.UTF-8")); // what the file dialog reads
    // Numbers of the C library stay as they were.
    EXPECT_EQ(QString::number(1.5), QStringLiteral("1.5"));
    // The default locale and the environment belong to the whole process and would otherwise carry
    // over into later tests.
    QLocale::setDefault(previous);
    qputenv("LC_TIME", previousTime);
}

TEST_F(DialogsTest, YesNoCancelGetsScriptedAnswersAndCancelsByDefault)
{
    // These answers have a list of their own, apart from the yes/no questions. Once it is used up
    // the answer is Cancel, as the third call shows.
    dialogs.cancelAnswers = {ui::Answer::No, ui::Answer::Yes};
    auto& d = ui::Dialogs::instance();
    EXPECT_EQ(d.questionCancel(nullptr, QStringLiteral("Auch hier?"), QStringLiteral("ME ändern")), ui::Answer::No);
    EXPECT_EQ(d.questionCancel(nullptr, QStringLiteral("Auch hier?")), ui::Answer::Yes);
    EXPECT_EQ(d.questionCancel(nullptr, QStringLiteral("Auch hier?")), ui::Answer::Cancel);
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::QuestionCancel);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("ME ändern"));
    EXPECT_EQ(dialogs.shown[1].title, QStringLiteral("A C H T U N G"));
}

TEST(RealDialogs, YesNoCancelBoxAnswersTheClickedButton)
{
    const struct {
        const char* button;
        ui::Answer answer;
    } cases[] = {{"&Ja", ui::Answer::Yes}, {"&Nein", ui::Answer::No}, {"Abbrechen", ui::Answer::Cancel}};
    for (const auto& c : cases) {
        const QString caption = QString::fromUtf8(c.button);
        // The caption is compared with the whole button text: Ja and Nein carry an &, Abbrechen
        // does not.
        QTimer::singleShot(0, [caption] {
            for (QWidget* w : QApplication::topLevelWidgets())
                for (auto* b : w->findChildren<QPushButton*>())
                    if (b->text() == caption)
                        b->click();
        });
        ui::Dialogs real;
        EXPECT_EQ(real.questionCancel(nullptr, QStringLiteral("Soll die ME auch bei den Buchungsdaten geändert werden?")),
                  c.answer)
            << c.button;
    }
}

TEST(RealDialogs, SaveDialogLeavesAnExistingFileToTheCaller)
{
    // Qt's own "replace?" would be answered, then the search export appends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Export.dbf"));
    // Both start at the failing value, so the test cannot pass if the timer finds no file dialog.
    bool asks = true, seen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                seen = true;
                asks = !d->testOption(QFileDialog::DontConfirmOverwrite);
                // Rejecting the dialog ends the blocking call, which then gives an empty file
                // name.
                d->reject();
            }
    });
    ui::Dialogs real;
    EXPECT_TRUE(real.saveFileName(nullptr, QString(), file, QStringLiteral("dBASE (*.dbf)")).isEmpty());
    ASSERT_TRUE(seen);
    EXPECT_FALSE(asks);
}
