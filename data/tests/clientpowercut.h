#pragma once
// Power cuts while a client's tables change (platform/testing/powercut.h):
// each image of the data folder is opened as a program started after the
// cut opens the client, and closed again; then it is checked.
#include "clientfixture.h"

#include "platform/table/tests/tabletestdata.h"
#include "platform/testing/powercut.h"

#include <QDirIterator>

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

} // namespace clientcut
