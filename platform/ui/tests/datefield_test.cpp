/*
 * Types dates into a date field key by key, clicks the button beside it and checks which date the
 * button's method gets to see. An accepted text lands in the form's posted list and is shown as
 * dd.MM.yyyy. A refused one keeps the method from running, leaves text, date and focus as they are
 * and brings one refusal text. The fixture records the messages, so no box waits for a person.
 */
#include "platform/testing/testenv.h"
#include "platform/ui/datefield.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ui;

namespace {

// A form with one date field and a button whose method reads the date.
class DateForm : public QWidget, public FormHost {
public:
    DateForm()
    {
        buildForm(this, this,
                  FormSpec{.name = QStringLiteral("DATEFORM"),
                           .place = QRect(0, 0, 200, 60),
                           .controls = {
                               {.id = 100, .name = QStringLiteral("DP_DATUM"), .kind = ControlKind::DatePicker,
                                .place = QRect(8, 8, 60, 12)},
                               {.id = 101, .name = QStringLiteral("PB_BUCHEN"), .kind = ControlKind::PushButton,
                                .caption = QStringLiteral("Buchen"), .place = QRect(80, 8, 50, 12)},
                           }});
        // The date is read when the method runs, not when it is set here, so an empty posted list
        // means the click never got as far as the method.
        setMethod(QStringLiteral("PB_BUCHEN"), [this] { posted << field()->date(); });
    }
    DateField* field() { return findChild<DateField*>(QStringLiteral("DP_DATUM")); }
    QList<QDate> posted;
};

class DateFieldTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        // Set after the base SetUp, so this recorder is the one in force while the test body runs.
        Dialogs::setInstance(&dialogs);
    }
    void TearDown() override
    {
        // The recorder is a member and dies with the fixture, so the instance must stop pointing
        // to it first.
        Dialogs::setInstance(nullptr);
        VelkaroTest::TearDown();
    }
    // Types into the field as a person does: focus, keys, then the button.
    static void typeAndPost(DateForm& form, const QString& keys)
    {
        // A widget has the focus only in an active window, so the window is activated before the
        // field is focused.
        form.activateWindow();
        (void)QTest::qWaitForWindowActive(&form);
        form.field()->setFocus();
        QTest::keyClicks(form.field(), keys);
        // click() does not itself move the focus to the button, so the field has to take over its
        // typed text without losing the focus.
        form.findChild<QPushButton*>(QStringLiteral("PB_BUCHEN"))->click();
    }
    RecordingDialogs dialogs;
};

TEST_F(DateFieldTest, TypedGermanDatesGiveExactlyThatDateOrARefusal)
{
    struct Case {
        const char* typed;
        QDate date; // null: refused
    };
    // Two-digit years are placed in a century: 5.3.25 gives 2025, 1.1.99 gives 1999. Without dots,
    // six or eight digits are split into day, month and year. 31.02.2025 is not rolled over into
    // March.
    const QList<Case> cases{
        {"05.03.2025", QDate(2025, 3, 5)},  {"5.3.2025", QDate(2025, 3, 5)},   {"05032025", QDate(2025, 3, 5)},
        {"5.3.25", QDate(2025, 3, 5)},      {"050325", QDate(2025, 3, 5)},     {"13.12.2026", QDate(2026, 12, 13)},
        {"1.1.99", QDate(1999, 1, 1)},      {"29.02.2024", QDate(2024, 2, 29)}, {"31.02.2025", {}},
        {"00.01.2025", {}},                 {"31022025", {}},                  {"29.02.2025", {}},
        {"5.3.2", {}},
        // Before the first date a field holds: refused, not moved to it.
        {"01.01.1700", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        DateForm form;
        form.show();
        // A known date to start from: after a refusal the field must still hold 1 July 2020.
        form.field()->setDate(QDate(2020, 7, 1));
        typeAndPost(form, QString::fromLatin1(c.typed));
        if (c.date.isValid()) {
            EXPECT_EQ(form.posted, QList<QDate>{c.date});
            EXPECT_EQ(form.field()->findChild<QLineEdit*>()->text(), c.date.toString(QStringLiteral("dd.MM.yyyy")));
            EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join("|").toStdString();
        } else {
            // Refused: nothing ran, the typed text and the focus stay.
            EXPECT_TRUE(form.posted.isEmpty());
            EXPECT_EQ(dialogs.texts(), QStringList{DateField::refusalText(QString::fromLatin1(c.typed))});
            EXPECT_EQ(form.field()->findChild<QLineEdit*>()->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(form.field()->date(), QDate(2020, 7, 1));
            EXPECT_TRUE(form.field()->hasFocus());
        }
    }
}

TEST_F(DateFieldTest, ACorrectionAfterTheRefusalIsTaken)
{
    DateForm form;
    form.show();
    typeAndPost(form, QStringLiteral("31.02.2025"));
    // One refusal so far; the same count at the end shows that the corrected date brought no
    // second one.
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The text is selected: typing replaces it.
    QTest::keyClicks(form.field(), QStringLiteral("28.02.2025"));
    form.findChild<QPushButton*>(QStringLiteral("PB_BUCHEN"))->click();
    EXPECT_EQ(form.posted, QList<QDate>{QDate(2025, 2, 28)});
    EXPECT_EQ(dialogs.shown.size(), 1);
}

} // namespace
