#include "reports/rptdbfdaten.h"

#include "listreport_support.h"

#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"

using namespace listreport;
using table::FieldType;

namespace {

// The header ends at 3 x 0.25 = 0.75 in: rows every 0.3 in from 1.05 while a
// row ends above the footer, which begins at 0.25 / 3 in above the end.
constexpr double tableFirstRow = 1.05;

class TableListTest : public ListReportTest {
protected:
    // n inventory objects; in the order "Benennung" the last record comes first.
    void makeTable(int n)
    {
        const QString file = root + QStringLiteral("M1AFAObj");
        ASSERT_TRUE(table::DBCREATE(file, {{"InvNr", FieldType::Character, 6, 0},
                                           {"Datum", FieldType::Date, 8, 0},
                                           {"Benennung", FieldType::Character, 20, 0},
                                           {"Betrag", FieldType::Numeric, 12, 2}}));
        server = std::make_unique<table::DBSERVER>(file);
        ASSERT_TRUE(server->USED());
        for (int i = 1; i <= n; ++i) {
            ASSERT_TRUE(server->APPEND());
            EXPECT_TRUE(server->FIELDPUT(QStringLiteral("InvNr"), QStringLiteral("I%1").arg(i, 3, 10, QLatin1Char('0'))));
            EXPECT_TRUE(server->FIELDPUT(QStringLiteral("Datum"), QDate(2020, 1, 1).addDays(i)));
            EXPECT_TRUE(server->FIELDPUT(QStringLiteral("Benennung"), QStringLiteral("Objekt %1").arg(1000 - i)));
            EXPECT_TRUE(server->FIELDPUT(QStringLiteral("Betrag"), i * 10.5));
        }
        server->COMMIT();
        ASSERT_TRUE(server->CREATEORDER(QStringLiteral("Benennung"), file, QStringLiteral("Benennung")));
    }
    QList<QVariantList> fields() const
    {
        return {{1, "InvNr", 8, 0}, {2, "Datum", 10, 0}, {3, "Benennung", 20, 0}, {4, "Betrag", 12, 2}};
    }
    static QStringList objectRows(const Page& page)
    {
        return textsMatching(page, QStringLiteral("^Objekt \\d+ *$"));
    }
    std::unique_ptr<table::DBSERVER> server;
};

} // namespace

TEST_F(TableListTest, SeventyRecordsOnThreePages)
{
    makeTable(70);
    ini = {{"Gitter", "JA"}}; // body rows framed
    ASSERT_TRUE(server->GOTO(12)); // the grid's current record
    QList<table::DBSERVER::Notice> notices;
    const auto connection = QObject::connect(server.get(), &table::DBSERVER::notified,
                                             [&](table::DBSERVER::Notice n) { notices.append(n); });
    RPTDBFDATEN report(nullptr, true, server.get(), QStringLiteral("Inventarobjekte Haushaltskonten"), fields());
    report.run();
    QObject::disconnect(connection);
    EXPECT_EQ(report.nSeiten, 3u);
    // Record numbers of the 1st, 33rd and 65th record in the order.
    EXPECT_EQ(report.aSeiten, (QList<QVariantList>{{70u}, {38u}, {6u}}));
    const auto pages = device->pagesOfPass(1);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(objectRows(pages[0]).size(), 32);
    EXPECT_EQ(objectRows(pages[1]).size(), 32);
    EXPECT_EQ(objectRows(pages[2]).size(), 6);
    EXPECT_EQ(rt::Trim(objectRows(pages[1]).first()), QStringLiteral("Objekt 962"));
    // The 32nd row of a page ends at 10.65 in, above the footer (10.744 in);
    // a 33rd would end at 10.95 in, across it.
    const Op* last = findTrimmed(pages[0], QStringLiteral("I039"));
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->box.top(), tableFirstRow + 31 * rowHeight, 1e-9);
    for (int i = 0; i < 3; ++i) {
        const Op* footer = findText(pages[i], QStringLiteral("Seite: %1 von 3").arg(i + 1));
        ASSERT_NE(footer, nullptr);
        EXPECT_NEAR(footer->box.top(), portraitLength - 0.25 / 3, 1e-9);
        for (const Op& op : pages[i].ops) {
            if (&op != footer) {
                EXPECT_LE(op.box.bottom(), footer->box.top()) << "page " << i + 1 << ": " << op.kind
                                                              << " " << qPrintable(op.text);
            }
        }
    }
    // Back on the start record; the grid heard only the one notice at the end.
    EXPECT_EQ(server->RECNO(), 12u);
    EXPECT_EQ(notices, (QList<table::DBSERVER::Notice>{table::DBSERVER::Notice::FileChanged}));
}

TEST_F(TableListTest, HeaderTitleStepsAndCompletedFields)
{
    // The plain recording device: text lengths grow with the point size.
    fixedMetrics = false;
    makeTable(3);
    server->GOTO(2);
    // Reserve: the client (20 characters) and 26 more in Arial 10 bold, 3.45 in;
    // room for the title 7.32 - 3.45 in: 36 characters at 14 points, 43 at 12.
    struct Case { int length; double points; };
    for (const Case& c : {Case{36, 14}, Case{37, 12}, Case{43, 12}, Case{44, 10}, Case{90, 10}}) {
        const QString title(c.length, QLatin1Char('T'));
        RPTDBFDATEN report(nullptr, true, server.get(), title, fields());
        report.run();
        const Op* op = findText(device->pages.at(0), title);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->font.points, c.points) << c.length;
        EXPECT_TRUE(op->font.bold && op->font.italic);
        EXPECT_NEAR(op->box.left(), (portraitWidth - c.length * c.points * 0.0075) / 2, 1e-9) << c.length;
    }
    // Client at the left in 10 bold, the date at the right.
    RPTDBFDATEN titled(nullptr, true, server.get(), QStringLiteral("Inventar"), fields());
    titled.run();
    const Page& page = device->pages.at(0);
    const Op* client = findText(page, clientName);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->font.bold && client->font.points == 10 && client->box.left() == 0);
    const Op* date = findText(page, QStringLiteral("Datum: 15.06.2024"));
    ASSERT_NE(date, nullptr);
    EXPECT_NEAR(date->box.left() + date->text.size() * 0.075, portraitWidth, 1e-9);
    EXPECT_FALSE(page.hasText(QStringLiteral("Reserve  Datum: 31.12.2005")));

    // {2, "", 0} on the date field: the field's name, the current record's date text.
    RPTDBFDATEN completed(nullptr, true, server.get(), std::nullopt, {{2, "", 0}, {3, "Name", 0, 2}});
    EXPECT_EQ(completed.aFelder.at(0), (QVariantList{2, "DATUM", 10}));
    EXPECT_EQ(completed.aFelder.at(1), (QVariantList{3, "Name", 20, 2}));
    EXPECT_EQ(completed.cTitel, QStringLiteral("M1AFAObj"));
    // Without a field list: the first field.
    RPTDBFDATEN plain(nullptr, true, server.get());
    EXPECT_EQ(plain.aFelder, (QList<QVariantList>{{1, "INVNR", 6}}));
}

TEST_F(TableListTest, ShadingAlignmentAndFramedHeads)
{
    makeTable(4);
    server->SETORDER(0);
    RPTDBFDATEN report(nullptr, true, server.get(), QStringLiteral("Liste"), fields());
    report.run();
    const Page& page = device->pages.at(0);
    const QColor grey = print::colors::lightGrey();
    for (int r = 1; r <= 4; ++r) {
        const Op* inv = findTrimmed(page, QStringLiteral("I%1").arg(r, 3, 10, QLatin1Char('0')));
        ASSERT_NE(inv, nullptr);
        EXPECT_EQ(inv->fill.has_value(), r % 2 == 0) << r;
        EXPECT_EQ(inv->alignment, 0);
        EXPECT_NEAR(inv->box.left(), 0.05, 1e-9);
    }
    const Op* amount = findText(page, QStringLiteral("42,00"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->alignment, 2);
    EXPECT_NEAR(amount->box.left(), (8 + 10 + 20 + 3) * 0.1 + 0.05, 1e-9);
    EXPECT_EQ(findText(page, QStringLiteral("02.01.2020"))->alignment, 0);
    // Heads: framed grey boxes although the grid is off.
    int heads = 0;
    for (int i = 1; i < page.ops.size(); ++i)
        if (page.ops[i].text == QStringLiteral("Benennung") && page.ops[i - 1].kind == Op::Rect
            && page.ops[i - 1].fill == grey && page.ops[i].font.bold)
            ++heads;
    EXPECT_EQ(heads, 1);
    for (const Op& op : page.ops) {
        if (op.kind == Op::Rect) {
            EXPECT_NEAR(op.box.top(), 0.75, 1e-9); // no frames in the body
        }
    }

    // Column shading where row shading is off; body frames with the grid.
    ini = {{"SpalteGrau", "JA"}, {"ZeileGrau", "NEIN"}, {"Gitter", "JA"}};
    RPTDBFDATEN shaded(nullptr, true, server.get(), QStringLiteral("Liste"), fields());
    shaded.run();
    const Page& p2 = device->pages.at(0);
    QList<bool> columns;
    for (const char* text : {"I002", "03.01.2020", "Objekt 998", "21,00"})
        columns << findTrimmed(p2, QString::fromLatin1(text))->fill.has_value();
    EXPECT_EQ(columns, (QList<bool>{true, false, true, false}));
    int frames = 0;
    for (const Op& op : p2.ops)
        if (op.kind == Op::Rect && !op.fill)
            ++frames;
    EXPECT_EQ(frames, 16);
}

TEST_F(TableListTest, EmptyTableCountsNoPage)
{
    makeTable(0);
    RPTDBFDATEN report(nullptr, true, server.get(), QStringLiteral("Leer"), fields());
    report.run();
    ASSERT_NO_FATAL_FAILURE(expectNoPageCounted(report, *device));
    EXPECT_TRUE(objectRows(device->pages[0]).isEmpty());
    EXPECT_TRUE(device->pages[0].hasText(QStringLiteral("Benennung")));
}

TEST_F(TableListTest, IntoPdf)
{
    makeTable(80);
    const QString file = path(QStringLiteral("Inventar.pdf"));
    usePdf(file);
    RPTDBFDATEN report(nullptr, true, server.get(), QStringLiteral("Inventarobjekte Haushaltskonten"), fields());
    report.run();
    EXPECT_GE(report.nSeiten, 2u);
    EXPECT_EQ(pdfPages(file, QStringLiteral("rptdbfdaten")), int(report.nSeiten));
}
