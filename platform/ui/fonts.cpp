/*
 * Redirects seven Windows font names to Liberation families through Qt's process-wide substitution
 * table, then probes each name to learn what it resolves to. The mapping is one static list, built
 * on first use, which the install routine walks from top to bottom.
 */
#include "platform/ui/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace ui {

const QList<FontMapping>& fontMappings()
{
    static const QList<FontMapping> list = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("MS Shell Dlg"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("MS Shell Dlg 2"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
    };
    return list;
}

QStringList installFontSubstitutions()
{
    QStringList failed;
    for (const FontMapping& m : fontMappings()) {
        // Clearing the name first leaves the mapped family as its sole substitute, however often
        // this runs.
        QFont::removeSubstitutions(m.windowsName);
        QFont::insertSubstitution(m.windowsName, m.family);
        // A name the system knows itself (a real Arial) wins over the
        // substitution; either way the family must be one of the two.
        QFont probe(m.windowsName);
        const QString got = QFontInfo(probe).family();
        if (got.compare(m.family, Qt::CaseInsensitive) != 0
            && got.compare(m.windowsName, Qt::CaseInsensitive) != 0)
            failed.append(m.windowsName);
    }
    return failed;
}

} // namespace ui
