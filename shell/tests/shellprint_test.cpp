// The shell's print commands, its background and the About box.
#include "shelltestsupport.h"

#include "shell/aboutdialog.h"
#include "shell/shellbackground.h"
#include "shell/shellprint.h"

#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <utility>

namespace {

// Width and height of each page of a PDF file that QPrinter wrote.
QList<QSizeF> pdfPages(const QString& file)
{
    // Latin-1 maps each byte to one character, so the binary parts of the PDF do no harm to the
    // search. A file that cannot be opened gives an empty list, which fails the callers' page
    // count.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(f.readAll());
    QList<QSizeF> pages;
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[([0-9.]+) ([0-9.]+) ([0-9.]+) ([0-9.]+)\\]"));
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Upper right corner minus lower left: a box of [0 0 842 595] gives 842 by 595, a
        // landscape page.
        pages.append(QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                            m.captured(4).toDouble() - m.captured(2).toDouble()));
    }
    return pages;
}

} // namespace

// Replaces the printer of the shell through the global printingDeviceFactory. A test picks the
// device by setting pdf before it builds its shell: a file name gives a real Qt device that writes
// there, an empty name gives the recording fake.
class ShellPrintTest : public ShellTestBase {
protected:
    void SetUp() override
    {
        ShellTestBase::SetUp();
        fake = nullptr;
        // pdf is read when the factory is called, not when it is set, so a test can still choose
        // the file after SetUp.
        printingDeviceFactory = [this]() -> std::unique_ptr<print::PRINTINGDEVICE> {
            if (!pdf.isEmpty())
                return std::make_unique<print::QtPrintingDevice>(pdf);
            auto f = std::make_unique<print::FakePrintingDevice>();
            // The device is owned by whoever called the factory; fake is a plain look at it, valid
            // while that owner keeps the device, and stays null when a PDF is printed.
            fake = f.get();
            return f;
        };
    }
    void TearDown() override
    {
        // The factory captures this fixture, so it must not outlive the test.
        printingDeviceFactory = nullptr;
        ShellTestBase::TearDown();
    }
    QString pdf;
    print::FakePrintingDevice* fake = nullptr;
};

TEST_F(ShellPrintTest, PrintQuestionTexts)
{
    // One answer per question, taken in the order in which the questions come.
    dialogs.answers = {true, false, true};
    EXPECT_TRUE(JETZTDRUCKEN());
    // Title and text left out fall back to the standard ones. The format 2 adds the paragraph
    // asking for landscape in the next dialog; 3 and the default do not.
    EXPECT_FALSE(JETZTDRUCKEN(std::nullopt, std::nullopt, 2));
    EXPECT_TRUE(JETZTDRUCKEN(QStringLiteral("Fensterdruck"), QStringLiteral("Drucken des aktiven Fensters"), 3));
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Question);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Drucken"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Drucken der Buchungsdaten\r\n\r\nMöchten Sie jetzt drucken?"));
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("Drucken der Buchungsdaten\r\n\r\nWählen Sie bitte im folgendem Dialog\r\n"
                                                    "das Querformat aus!\r\n\r\nMöchten Sie jetzt drucken?"));
    EXPECT_EQ(dialogs.shown[2].title, QStringLiteral("Fensterdruck"));
    EXPECT_EQ(dialogs.shown[2].text, QStringLiteral("Drucken des aktiven Fensters\r\n\r\nMöchten Sie jetzt drucken?"));
}

TEST_F(ShellPrintTest, ScreenPrintOnAPdfPrinterIsOneLandscapePage)
{
    // Set before the shell is built, because the shell gets its device while it is constructed.
    pdf = path(QStringLiteral("screen.pdf"));
    STDSHELLWINDOW shell;
    shell.resize(800, 600);
    shell.show();
    // Then "&Drucken" on a page without printed list, answered "Ja": the
    // program window, in landscape too.
    for (const auto& [command, title] : {std::pair{"PRINTSCREEN", "Fensterdruck"}, {"FILEPRINT", "Fenster drucken"}}) {
        SCOPED_TRACE(command);
        // Without this the second command could pass on the page that the first one wrote.
        QFile::remove(pdf);
        dialogs.clear();
        dialogs.answers = {true};
        shell.executeCommand(QString::fromLatin1(command));
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].title, QString::fromLatin1(title));
        const QList<QSizeF> pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_GT(pages[0].width(), pages[0].height());
    }
}

// Without an earlier PRINTSCREEN the page comes out upright; in the PDF test above the same
// command follows a PRINTSCREEN and gives a landscape page.
TEST_F(ShellPrintTest, FallbackPrintBeforeAnyScreenPrintIsPortrait)
{
    STDSHELLWINDOW shell;
    // Already filled by the constructor of the shell, before a command has run.
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(PRINTER(shell), fake);
    dialogs.answers = {true};
    shell.executeCommand(QStringLiteral("FILEPRINT"));
    ASSERT_EQ(fake->printed.size(), 1);
    EXPECT_EQ(fake->printed[0].orientation, print::PRINTINGDEVICE::Portrait);
    // With no child window open it is the shell itself that gets printed.
    EXPECT_EQ(fake->printed[0].window, QStringLiteral("STDSHELLWINDOW"));
}

TEST_F(ShellPrintTest, InvalidOrRefusingPrinters)
{
    STDSHELLWINDOW shell;
    // PRINTSCREEN looks at the printer before it asks and stays silent, while FILEPRINT asks first
    // and then prints nothing.
    fake->valid = false;
    shell.executeCommand(QStringLiteral("PRINTSCREEN"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The answer is yes, so the empty list of printed pages is due to the printer and not to a
    // refusal.
    dialogs.answers = {true};
    shell.executeCommand(QStringLiteral("FILEPRINT")); // its own question only
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(fake->printed.isEmpty());

    dialogs.clear();
    fake->valid = true;
    // The device is valid but will not turn: the user gets an info box with a title and no text in
    // place of the print question.
    fake->acceptsLandscape = false;
    shell.executeCommand(QStringLiteral("PRINTSCREEN"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ui::BoxKind::Info);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Drucker nicht im Querformat"));
    EXPECT_EQ(dialogs.shown[0].text, QString());
    EXPECT_TRUE(fake->printed.isEmpty());

    dialogs.clear();
    fake->acceptsPortrait = false;
    // No format given means portrait, which the fake now refuses as well, so the call reports
    // false.
    EXPECT_FALSE(PRINTSETFORMAT(shell));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Drucker nicht im Hochformat"));
}

TEST_F(ShellPrintTest, FormatsAndSetUp)
{
    STDSHELLWINDOW shell;
    EXPECT_TRUE(PRINTSETFORMAT(shell, 2));
    EXPECT_EQ(fake->applied, print::PRINTINGDEVICE::Landscape);
    shell.runOperation(QStringLiteral("PRINTSETFORMAT"), {QStringLiteral("quer")}); // no number: portrait
    EXPECT_EQ(fake->applied, print::PRINTINGDEVICE::Portrait);
    // Back to landscape first, so that the portrait expected next cannot be left over from the
    // call before.
    shell.runOperation(QStringLiteral("PRINTSETFORMAT"), {2});
    EXPECT_EQ(fake->applied, print::PRINTINGDEVICE::Landscape);
    shell.runOperation(QStringLiteral("PRINTSETFORMAT"));
    EXPECT_EQ(fake->applied, print::PRINTINGDEVICE::Portrait);
    shell.executeCommand(QStringLiteral("FILEPRINTERSETUP"));
    EXPECT_EQ(fake->setups, 1);
}

TEST_F(ShellPrintTest, TabbedWindowPrintsItselfInLandscape)
{
    STDSHELLWINDOW shell;
    shell.resize(1000, 700);
    shell.show();
    TestWindow* w = openWindow(shell, true);
    // The fake records a name for the printed window; this one tells the child apart from the
    // shell.
    w->setObjectName(QStringLiteral("TESTWINDOW"));
    // First no, then yes: the first command must leave nothing printed, the second exactly one
    // page.
    dialogs.answers = {false, true};
    shell.executeCommand(QStringLiteral("PRINTSCREEN"), w); // answered "Nein"
    EXPECT_TRUE(fake->printed.isEmpty());
    shell.executeCommand(QStringLiteral("PRINTSCREEN"), w);
    ASSERT_EQ(fake->printed.size(), 1);
    EXPECT_EQ(fake->printed[0].window, QStringLiteral("TESTWINDOW"));
    EXPECT_EQ(fake->printed[0].orientation, print::PRINTINGDEVICE::Landscape);
    EXPECT_FALSE(fake->printed[0].picture.isNull());
}

// ---- background ----

TEST(ShellBackground, GradientRowsAndText)
{
    QImage img(600, 100, QImage::Format_RGB32);
    // Magenta has red in it and the gradient has none, so a pixel left unpainted would show.
    img.fill(Qt::magenta);
    {
        // The painter has a block of its own so that it has ended before the pixels are read.
        QPainter p(&img);
        GRADIENTFILL(p, img.rect());
    }
    // Row y of a height h is 255 - (y + 1) * 255 / h in whole numbers, for green and blue alike.
    // With 100 rows the first is 255 - 2 = 253, row 50 is 255 - 130 = 125 and the last is 0. The
    // three x values show that a row has one colour across the width.
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(0, 253, 253));
    EXPECT_EQ(QColor(img.pixel(599, 50)), QColor(0, 255 - 51 * 255 / 100, 255 - 51 * 255 / 100));
    EXPECT_EQ(QColor(img.pixel(300, 99)), QColor(0, 0, 0));

    QImage tall(10, 200, QImage::Format_RGB32);
    {
        QPainter p(&tall);
        GRADIENTFILL(p, tall.rect());
    }
    // The same rule with 200 rows: 255 / 200 is 1, so the first row is 254.
    EXPECT_EQ(QColor(tall.pixel(0, 0)), QColor(0, 254, 254));

    // The text: white, centred, with its black shadow 6 pixels right and down.
    QImage text(600, 100, QImage::Format_RGB32);
    // A ground that is neither white nor black, so the scan below can tell text and shadow from
    // it.
    text.fill(QColor(0, 128, 128));
    {
        QPainter p(&text);
        PEDRAWTEXT(p, text.rect(), QStringLiteral("Velkaro"), 96);
    }
    // Both start as null rectangles and grow to the bounding box of the pixels found. Only pure
    // white and pure black count; the mixed colours of smoothed edges are left out.
    QRect white, black;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x) {
            const QRgb c = text.pixel(x, y);
            if (c == qRgb(255, 255, 255))
                white |= QRect(x, y, 1, 1);
            else if (c == qRgb(0, 0, 0))
                black |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(white.isEmpty());
    ASSERT_FALSE(black.isEmpty());
    EXPECT_NEAR(white.center().x(), 300, 4);
    EXPECT_NEAR(white.center().y(), 50, 6);
    // Measured at the right and bottom edges, where the shadow sticks out; at the left and top the
    // white text may cover it.
    EXPECT_NEAR(black.right() - white.right(), 6, 1);
    EXPECT_NEAR(black.bottom() - white.bottom(), 6, 1);

    QImage blank(100, 50, QImage::Format_RGB32);
    blank.fill(Qt::magenta);
    {
        QPainter p(&blank);
        // An empty text draws nothing either, so the image must stay magenta after both calls.
        PEDRAWTEXT(p, blank.rect(), QString(), 96);
        GRADIENTFILL(p, QRect(0, 0, 100, 0)); // an empty area draws nothing
    }
    EXPECT_EQ(QColor(blank.pixel(50, 25)), QColor(Qt::magenta));
}

TEST(ShellBackground, ClientAreaRepaintsWholeOnResize)
{
    QMdiArea area;
    // Without a frame and scroll bars the viewport is as high as the area, so the row colours can
    // be worked out from the size set below.
    area.setFrameStyle(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SHELLWITHGRADIENT(&area, QStringLiteral("Velkaro"));
    area.resize(400, 100);
    area.show();
    QImage a = area.viewport()->grab().toImage();
    ASSERT_EQ(a.height(), 100);
    EXPECT_EQ(QColor(a.pixel(5, 0)), QColor(0, 253, 253));
    EXPECT_EQ(QColor(a.pixel(5, 99)), QColor(0, 0, 0));
    area.resize(400, 200);
    QImage b = area.viewport()->grab().toImage();
    // 254 belongs to a height of 200; a gradient kept from the 100 rows before would still show
    // 253 here.
    EXPECT_EQ(QColor(b.pixel(5, 0)), QColor(0, 254, 254));
}

TEST_F(ShellPrintTest, ShellPaintsItsBackground)
{
    STDSHELLWINDOW shell;
    shell.resize(800, 600);
    shell.show();
    const QImage img = shell.mdiArea()->viewport()->grab().toImage();
    const QColor top(img.pixel(img.width() / 2, 0));
    EXPECT_EQ(top.red(), 0);
    // The height of the viewport depends on menu and bars, so no exact value is asked for: from 86
    // rows on the first row is 253 or more.
    EXPECT_GE(top.green(), 253);
    EXPECT_EQ(QColor(img.pixel(img.width() / 2, img.height() - 1)), QColor(0, 0, 0));
}

// ---- About box ----

TEST_F(ShellPrintTest, AboutBoxShowsVersionAndLinks)
{
    gcVersion = QStringLiteral("2.8-3.7.1");
    STDSHELLWINDOW shell;
    // The checks sit in a callback; if the box never opened they would be skipped in silence, and
    // this flag shows it.
    bool ran = false;
    // Runs in place of the modal loop and gets the finished dialog, so the test can look at it and
    // click without a user.
    dialogs.onExec = [&](QDialog* d) {
        ran = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Programminfo"));
        EXPECT_EQ(d->parentWidget(), &shell);
        auto* z1 = d->findChild<QLabel*>(QStringLiteral("FT_Z1"));
        EXPECT_EQ(z1->text(), QStringLiteral("Velkaro"));
        EXPECT_EQ(z1->font().pointSize(), 14);
        EXPECT_TRUE(z1->font().bold());
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("FT_Z3"))->text(), QStringLiteral("2.8-3.7.1"));
        auto* web = d->findChild<QLabel*>(QStringLiteral("HL_WEB"));
        auto* mail = d->findChild<QLabel*>(QStringLiteral("HL_MAIL"));
        auto* z4 = d->findChild<QLabel*>(QStringLiteral("FT_Z4"));
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("PB_OK"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("FT_WEB"))->text(), QStringLiteral("Internet:"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("FT_MAIL"))->text(), QStringLiteral("E-Mail:"));
        // The web line stands above the mail line, and both fit between the FT_Z4 label and the
        // button.
        EXPECT_LT(web->geometry().top(), mail->geometry().top());
        EXPECT_GE(web->geometry().top(), z4->geometry().bottom());
        EXPECT_LE(mail->geometry().bottom(), ok->geometry().top());
        EXPECT_TRUE(web->font().underline());
        // Emitting the signal stands for a click on the link; the addresses then turn up in
        // desktop.urls in this order.
        emit web->linkActivated(ABOUTDIALOG::webAddress());
        emit mail->linkActivated(QStringLiteral("mailto:") + ABOUTDIALOG::mailAddress());
        EXPECT_EQ(ok->text(), QStringLiteral("O&K"));
        ok->click();
        return 0;
    };
    shell.executeCommand(QStringLiteral("OPENABOUT"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(desktop.urls, (QStringList{ABOUTDIALOG::webAddress(), QStringLiteral("mailto:") + ABOUTDIALOG::mailAddress()}));
}
