/*
 * Runs poppler's command-line tools and hands back what they print: pdfText gives the whole
 * output, pdfTitle picks one line out of it.
 */
#include "platform/testing/pdftext.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// The output of one of poppler's tools; null when it is not installed.
QString popplerOutput(const char* tool, const QStringList& arguments)
{
    const QString reader = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (reader.isEmpty())
        return {};
    QProcess p;
    p.start(reader, arguments);
    // Thirty seconds at most; a tool that takes longer yields this sentence rather than a null
    // string, so a hang is not taken for a missing tool.
    if (!p.waitForFinished(30000))
        return QStringLiteral("%1 did not finish").arg(QString::fromLatin1(tool));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QString pdfText(const QString& file)
{
    return popplerOutput("pdftotext", {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

QString pdfTitle(const QString& file)
{
    const QString info = popplerOutput("pdfinfo", {file});
    if (info.isNull())
        return {};
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    return QString(QLatin1String(""));
}
