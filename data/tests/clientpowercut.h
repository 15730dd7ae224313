#pragma once
// Power cuts while a client's tables change (platform/testing/powercut.h):
// each image of the data folder is opened as a program started after the
// cut opens the client, and closed again; then it is checked.
#include "clientfixture.h"

#include "platform/table/tests/tabletestdata.h"
#include "platform/testing/powercut.h"

#include <QDirIterator>
#include <cstdio>
#include <functional>

namespace clientcut {

// Client `code` opened and closed on the image, as after the cut.
inline void reopen(const powercut::Cut& cut, const QString& code)
{
    CLOSEDBGLOBAL();
    gcDatenPfad = cut.image;
    gcMandant = code;
    OPENDBGLOBAL();
    ASSERT_EQ(gcMandant, code) << "step " << cut.step << ", seed " << cut.seed << ": the client was refused";
    CLOSEDBGLOBAL();
}

// Every table the work wrote holds its records as before or after the
// commit under way.
inline void expectBeforeOrAfter(const powercut::Cut& cut)
{
    for (const auto& [table, states] : cut.tables)
        EXPECT_TRUE(cut.holdsBeforeOrAfter(table, powercut::tableRecords(cut.image + table)))
            << qPrintable(table) << ": step " << cut.step << " of " << cut.steps << ", seed " << cut.seed;
}

// Every index file of the image agrees with its table, and nothing is left
// of a journal or an index file being written.
inline void expectIndexesInStepAndNothingLeft(const powercut::Cut& cut)
{
    QDirIterator it(cut.image, {QStringLiteral("*.CDX")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString cdx = it.next();
        const QString file = cdx.chopped(4);
        if (QFile::exists(file + QStringLiteral(".DBF"))) {
            EXPECT_EQ(tabletest::tagsDisagree(file), QString())
                << qPrintable(cdx.mid(cut.image.size())) << ": step " << cut.step << ", seed " << cut.seed;
        }
    }
    EXPECT_EQ(powercut::leftovers(cut.image), QStringList()) << "step " << cut.step << ", seed " << cut.seed;
}

// Runs `work` (one change of client M1 over the tables named, e.g.
// "EADB") under cuts at every step (up to 300) and every sync, `seeds`
// outcomes each, and checks each image as the program opens the client
// after the cut: the tables all as before the change or all as after it
// (after, once it returned), the indexes in step and nothing left. Every
// named table must change, and cuts must find both ends.
inline void expectAllOrNothing(const QString& dataRoot, const QString& images, const QStringList& tables,
                               const std::function<void()>& work, int seeds = 2)
{
    auto records = [&tables](const QString& folder) {
        QList<QByteArray> out;
        for (const QString& t : tables)
            out << powercut::tableRecords(folder + QStringLiteral("Mandant_M1/M1") + t + QStringLiteral(".DBF"));
        return out;
    };
    const QList<QByteArray> before = records(dataRoot);
    QList<QByteArray> after;
    int count = 0, old = 0;
    const std::size_t steps = powercut::cutDuring(
        dataRoot, images,
        [&] {
            work();
            after = records(dataRoot);
        },
        300, seeds, [&](const powercut::Cut& cut) {
            ++count;
            reopen(cut, QStringLiteral("M1"));
            const QList<QByteArray> now = records(cut.image);
            QStringList states;
            for (qsizetype k = 0; k < tables.size(); ++k)
                states << tables[k]
                              + (now[k] == after[k]    ? QStringLiteral(" after")
                                 : now[k] == before[k] ? QStringLiteral(" before")
                                                       : QStringLiteral(" neither"));
            EXPECT_TRUE(now == after || (!cut.last && now == before))
                << "step " << cut.step << " of " << cut.steps << ", seed " << cut.seed << ": "
                << qPrintable(states.join(QStringLiteral(", ")));
            old += now == before;
            expectIndexesInStepAndNothingLeft(cut);
        });
    if (::testing::Test::HasFailure())
        return;
    for (qsizetype k = 0; k < tables.size(); ++k)
        EXPECT_NE(before[k], after[k]) << qPrintable(tables[k]);
    EXPECT_GT(old, 0);
    EXPECT_LT(old, count);
    std::printf("%s: %zu steps, %d images\n", qPrintable(tables.join('+')), steps, count);
}

} // namespace clientcut
