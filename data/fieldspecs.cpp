/*
 * Gives each field specification its fixed label, type, length, decimals and, for some, a picture,
 * all passed to the FIELDSPEC constructor.
 */
#include "data/fieldspecs.h"

static HYPERLABEL makeLabel(const char* name)
{
    return HYPERLABEL{QString::fromLatin1(name), {}, {}, {}};
}

// One X per character: xs(3) would give the "XXX" that FS_C3 writes out. Keep n equal to the
// length passed beside it, or picture and field disagree.
static QString xs(int n)
{
    return QString(n, QLatin1Char('X'));
}

FS_C3::FS_C3() : FIELDSPEC(makeLabel("WE"), QStringLiteral("C"), 3, 0, QStringLiteral("XXX")) {}
FS_D8::FS_D8() : FIELDSPEC(makeLabel("FS_D8"), QStringLiteral("D"), 8, 0, QStringLiteral("@D")) {}
FS_N12_2::FS_N12_2() : FIELDSPEC(makeLabel("FS_12_2"), QStringLiteral("N"), 12, 2) {}
FS_N5_2::FS_N5_2() : FIELDSPEC(makeLabel("FS_N5_2"), QStringLiteral("N"), 5, 2) {}
FS_N2::FS_N2() : FIELDSPEC(makeLabel("FS_N2"), QStringLiteral("N"), 2, 0) {}
FS_C24::FS_C24() : FIELDSPEC(makeLabel("FS_C24"), QStringLiteral("C"), 24, 0, xs(24)) {}
FS_C27::FS_C27() : FIELDSPEC(makeLabel("FS_C27"), QStringLiteral("C"), 27, 0, xs(27)) {}
FS_C20::FS_C20() : FIELDSPEC(makeLabel("FS_C20"), QStringLiteral("C"), 20, 0, xs(20)) {}
FS_N6_0::FS_N6_0() : FIELDSPEC(makeLabel("FS_N6_0"), QStringLiteral("N"), 6, 0, QStringLiteral("999999")) {}
