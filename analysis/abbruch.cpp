/*
 * Tells the user in a box that the values on show are incomplete.
 */
#include "analysis/abbruch.h"

#include "framework/globals.h"
#include "platform/ui/dialogs.h"

void meldeBerechnungAbgebrochen(QWidget* owner)
{
    ui::Dialogs::instance().info(
        owner, QStringLiteral("Die Berechnung wurde abgebrochen,\r\nDie Werte sind unvollständig!"), gcAchtung);
}
