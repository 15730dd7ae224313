#include "framework/icons.h"

#include "platform/ui/icons.h"

QIcon ICONVELKARO::icon()
{
    static const QIcon ic = ui::letterIcon(QLatin1Char('V'), QColor(0, 128, 128));
    return ic;
}
