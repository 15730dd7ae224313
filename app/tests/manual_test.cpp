// The manual beside the programs: a PDF of several pages that F1 opens.
#include <gtest/gtest.h>

#include "platform/testing/pdftext.h"

#include <QFileInfo>
#include <QString>

TEST(Manual, LiesBesideTheProgramsAndReadsAsText)
{
    const QString manual = QFileInfo(QString::fromUtf8(VELKARO_BINARY)).absolutePath() + QStringLiteral("/Velkaro.pdf");
    ASSERT_TRUE(QFileInfo(manual).isFile()) << manual.toStdString();
    const QString text = pdfText(manual);
    if (text.isNull())
        GTEST_SKIP() << "pdftotext not installed";
    // Pages are separated by form feeds.
    EXPECT_GE(text.count(QLatin1Char('\f')), 3);
    for (const char* part : {"Der erste Start", "Buchungen erfassen", "Buchungen ändern", "Stammdaten",
                             "Datensicherung", "Drucken", "Talverona"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}
