/*
 * Checks two waiting windows: DLGPROGRESS, which shows the progress of a long loop, and
 * HINWEISBOX, which shows one line of text. A caller sets COUNT, calls SHOW, reports progress
 * through the update methods and finishes with ENDDIALOG. The update methods return false once the
 * user has cancelled, and they also let events through, since the calling loop does not return to
 * an event loop. Several tests therefore measure how often events get through and how quickly a
 * cancel arrives.
 */
#include "platform/testing/testenv.h"
#include "platform/ui/animation.h"
#include "framework/dlgprogress.h"
#include "framework/hinweisbox.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

class DlgprogressTest : public VelkaroTest {
protected:
    static QLabel* label(QWidget* d, const char* name) { return d->findChild<QLabel*>(QString::fromLatin1(name)); }
};

TEST_F(DlgprogressTest, ControlsCarryNamesCaptionsAndTooltips)
{
    DLGPROGRESS dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Bitte warten..."));
    auto* cancel = dlg.findChild<QPushButton*>(QStringLiteral("PSHCANCEL"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("&Abbruch"));
    EXPECT_EQ(cancel->toolTip(), QStringLiteral("Abbruch des Prozesses [Esc]"));
    auto* bar = dlg.findChild<QProgressBar*>(QStringLiteral("BARFEEDBACK"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Laufbalken 1-100%"));
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(label(&dlg, "TXTFEEDBACK")->text(), QStringLiteral("..."));
    // The percentage starts at 1 rather than 0 because the bar's range begins at 1.
    EXPECT_EQ(label(&dlg, "TXTPERCENT")->text(), QStringLiteral("1 %"));
    // isHidden() is asked because the dialog has not been shown yet: isVisible() would be false
    // for the other controls too.
    EXPECT_TRUE(label(&dlg, "TXTAVI")->isHidden());
    ASSERT_NE(dlg.animation(), nullptr);
    EXPECT_TRUE(dlg.animation()->isPlaying());
    EXPECT_EQ(dlg.COUNT(), 0u);
    EXPECT_TRUE(dlg.PERCENT());
}

TEST_F(DlgprogressTest, PercentRules)
{
    struct Case {
        qint64 count;
        qint64 done;
        QString percent;
    };
    // Worked values: 1 of 200 is half a percent, which truncates to 0 and is raised to 1; 2 of 3
    // is 66.67 and shows 66; 25 of 10 would be 250 and is held at 100.
    const Case cases[] = {
        {0, 1, QStringLiteral("100 %")},    // no count counts as 1
        {10, 25, QStringLiteral("100 %")},  // never above 100
        {10, 5, QStringLiteral("50 %")},
        {200, 1, QStringLiteral("1 %")},    // the bar's lowest position
        {3, 2, QStringLiteral("66 %")},     // truncated
        {1, 1000000, QStringLiteral("100 %")},
    };
    for (const Case& c : cases) {
        // A new dialog per case, because the text changes only when the bar moves and would
        // otherwise depend on the case before.
        DLGPROGRESS dlg;
        dlg.COUNT(c.count);
        EXPECT_TRUE(dlg.UPDATE(c.done, QStringLiteral("Schritt")));
        EXPECT_EQ(label(&dlg, "TXTPERCENT")->text(), c.percent) << c.count << "/" << c.done;
        EXPECT_EQ(label(&dlg, "TXTFEEDBACK")->text(), QStringLiteral("Schritt"));
        EXPECT_GE(dlg.findChild<QProgressBar*>(QStringLiteral("BARFEEDBACK"))->value(), 1);
    }
}

TEST_F(DlgprogressTest, TextChangesOnlyWithTheBar)
{
    DLGPROGRESS dlg;
    dlg.COUNT(10);
    dlg.UPDATE(3, QStringLiteral("eins"));
    // Still 30 percent, so the bar does not move and the new text is skipped.
    dlg.UPDATE(3, QStringLiteral("zwei"));
    EXPECT_EQ(label(&dlg, "TXTFEEDBACK")->text(), QStringLiteral("eins"));
    // Moves the bar to 40 percent without giving a text; the old one stays.
    dlg.UPDATE(4);
    EXPECT_EQ(label(&dlg, "TXTFEEDBACK")->text(), QStringLiteral("eins"));
    EXPECT_EQ(label(&dlg, "TXTPERCENT")->text(), QStringLiteral("40 %"));
    dlg.UPDATEBAR(5);
    EXPECT_EQ(label(&dlg, "TXTPERCENT")->text(), QStringLiteral("50 %"));
    // UPDATETEXT sets the line at once, without a movement of the bar.
    dlg.UPDATETEXT(QStringLiteral("Bitte warten ..."));
    EXPECT_EQ(label(&dlg, "TXTFEEDBACK")->text(), QStringLiteral("Bitte warten ..."));
    dlg.PERCENT(false);
    // This would be 90 percent, but with PERCENT(false) the label keeps its last value.
    dlg.UPDATE(9);
    EXPECT_EQ(label(&dlg, "TXTPERCENT")->text(), QStringLiteral("50 %"));
}

TEST_F(DlgprogressTest, EscButtonAndCloseBoxCancelUntilAbbruchIsCleared)
{
    DLGPROGRESS dlg;
    dlg.COUNT(100);
    dlg.SHOW(3);
    EXPECT_TRUE(dlg.UPDATE(1, QStringLiteral("a")));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    // A cancel does not close the window; it is only reported through the return value, and the
    // caller has to stop its work and call ENDDIALOG.
    EXPECT_FALSE(dlg.UPDATE(2, QStringLiteral("b")));
    EXPECT_TRUE(dlg.isVisible()); // the caller ends it
    // Clears the cancel, so that the following updates return true again. The test repeats this
    // after the button, so that each way of cancelling is seen on its own.
    dlg.ABBRUCH(false);
    EXPECT_TRUE(dlg.UPDATE(3));

    dlg.findChild<QPushButton*>(QStringLiteral("PSHCANCEL"))->click();
    EXPECT_FALSE(dlg.UPDATEBAR(4));
    dlg.ABBRUCH(false);
    EXPECT_TRUE(dlg.UPDATETEXT(QStringLiteral("weiter")));

    dlg.close(); // the close box
    // Closing is turned into a cancel as well: the window stays until ENDDIALOG.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.UPDATE(5));
    dlg.ENDDIALOG();
}

TEST_F(DlgprogressTest, CancelFalseGreysTheButtonButEscStillCancels)
{
    DLGPROGRESS dlg;
    dlg.CANCEL(false);
    auto* cancel = dlg.findChild<QPushButton*>(QStringLiteral("PSHCANCEL"));
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(cancel->isHidden());
    dlg.CANCEL(true); // does not enable it again
    EXPECT_FALSE(cancel->isEnabled());
    dlg.SHOW(3);
    // The key does not go through the disabled button, so it still cancels.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.UPDATE(1));
    dlg.ENDDIALOG();
}

TEST_F(DlgprogressTest, EndDialogTwiceGivesNinetyNine)
{
    DLGPROGRESS dlg;
    dlg.SHOW(3);
    dlg.UPDATE(1);
    dlg.ENDDIALOG();
    EXPECT_EQ(dlg.RESULT(), 99);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.animation()->isPlaying());
    // A second call must do no harm: the dialog stays ended with the same result.
    dlg.ENDDIALOG();
    EXPECT_EQ(dlg.RESULT(), 99);
}

TEST_F(DlgprogressTest, LongLoopsLetEventsThroughRarelyAndStillCancel)
{
    // Each pass of the event loop fires a zero timer once.
    int passes = 0;
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] { ++passes; });
    counter.start(0);
    {
        DLGPROGRESS dlg;
        dlg.COUNT(200000);
        dlg.SHOW(3);
        // Reset after SHOW(), whose own event handling would otherwise be counted.
        passes = 0;
        QElapsedTimer t;
        t.start();
        // With a count of 200000, one percent takes 2000 calls, so nearly all calls leave the bar
        // where it is.
        for (qint64 i = 1; i <= 200000; ++i)
            ASSERT_TRUE(dlg.UPDATEBAR(i));
        const qint64 ms = t.elapsed();
        EXPECT_EQ(label(&dlg, "TXTPERCENT")->text(), QStringLiteral("100 %"));
        EXPECT_EQ(dlg.findChild<QProgressBar*>(QStringLiteral("BARFEEDBACK"))->value(), 100);
        // Once per percent and every 50 ms, not once per call.
        EXPECT_GE(passes, 99);
        // The bar takes 99 steps from 1 to 100, which gives the lower bound. The upper one allows
        // 101 passes for the percents, one per 50 ms and 2 to spare: a run of 400 ms may have 111
        // passes, far fewer than its 200000 calls.
        EXPECT_LE(passes, 101 + ms / 50 + 2) << ms << " ms";
        dlg.ENDDIALOG();
    }
    {
        // A bar that hardly moves: the cancel still arrives within 100 ms.
        DLGPROGRESS dlg;
        // One percent is 20 million calls here, so the movement of the bar cannot be what lets the
        // cancel in; only the passes by time can.
        dlg.COUNT(2000000000);
        dlg.SHOW(3);
        QElapsedTimer t;
        t.start();
        qint64 pressed = -1;
        // No event loop runs below, so this timer can fire only while UPDATEBAR lets events
        // through.
        QTimer::singleShot(20, &dlg, [&] {
            pressed = t.elapsed();
            dlg.findChild<QPushButton*>(QStringLiteral("PSHCANCEL"))->click();
        });
        qint64 i = 0;
        // Ends with the cancel, or after 5 seconds so that a lost cancel fails the test instead of
        // hanging it.
        while (dlg.UPDATEBAR(++i) && t.elapsed() < 5000) {
        }
        const qint64 ended = t.elapsed();
        EXPECT_TRUE(dlg.isCancelled());
        EXPECT_GE(pressed, 20);
        // Measured from the moment the click was due, not from when it happened, so a late
        // delivery of the timer counts as delay too.
        EXPECT_LE(ended - 20, 100) << "pressed at " << pressed << " ms, ended at " << ended << " ms";
        dlg.ENDDIALOG();
    }
}

TEST_F(DlgprogressTest, OtherWindowsTakeNoInputWhileItRuns)
{
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("Schließen"), &other);
    button->setGeometry(10, 10, 100, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    auto* dlg = new DLGPROGRESS(&other);
    dlg->COUNT(10);
    dlg->SHOW(3);
    for (int i = 1; i <= 3; ++i) {
        // The click goes to the window handle and so takes Qt's path for window input, where a
        // modal dialog blocks other windows. A click sent to the button widget itself would bypass
        // that.
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        EXPECT_TRUE(dlg->UPDATE(i, QStringLiteral("läuft")));
    }
    EXPECT_EQ(clicks, 0);
    dlg->ENDDIALOG();
    delete dlg;

    // Without the dialog the same click reaches the button.
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    QCoreApplication::processEvents();
    // Exactly one: the three clicks made during the run were dropped, not kept for later.
    EXPECT_EQ(clicks, 1);
}

class HinweisboxTest : public VelkaroTest {};

TEST_F(HinweisboxTest, ShowsItsLineAndKeepsItForEmptyTexts)
{
    HINWEISBOX box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Bitte Warten !"));
    auto* line = box.findChild<QLabel*>(QStringLiteral("FT_TEXTZEILE"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_TRUE(line->font().bold());
    EXPECT_EQ(line->font().pointSize(), 10);
    EXPECT_TRUE(line->alignment() & Qt::AlignHCenter);

    box.SHOW();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.TEXTZEILE(QStringLiteral("Indizes werden erstellt"));
    // An empty text is ignored, so the line keeps what it showed before.
    box.TEXTZEILE(QString());
    EXPECT_EQ(line->text(), QStringLiteral("Indizes werden erstellt"));
    box.ENDHINWEIS();
    EXPECT_FALSE(box.isVisible());

    HINWEISBOX titled(nullptr, QStringLiteral("Sicherung"));
    EXPECT_EQ(titled.windowTitle(), QStringLiteral("Sicherung"));
}

TEST_F(HinweisboxTest, PaintsEachTextWithoutAnEventLoop)
{
    HINWEISBOX box;
    box.SHOW();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto* line = box.findChild<QLabel*>(QStringLiteral("FT_TEXTZEILE"));
    // Counts the paint events of the label and returns false, so that the label still receives
    // them and paints itself.
    struct PaintCounter : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    // Installed after the window is exposed, so its first painting is not counted.
    line->installEventFilter(&counter);
    box.TEXTZEILE(QStringLiteral("Daten werden umgesetzt"));
    EXPECT_GT(counter.n, 0); // painted before any event processing
    line->removeEventFilter(&counter);
}
