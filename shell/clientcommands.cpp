// The shell's commands for the client as a whole: opening it, rebuilding its
// indexes, recomputing its balances, switching to another client and the date
// of its last backup.
#include "shell/stdshellwindow.h"

#include "data/clientarchive.h"
#include "data/index_neu.h"
#include "data/opendbglobal.h"
#include "data/saldo_neurechnen.h"
#include "framework/globals.h"
#include "platform/ui/dialogs.h"

void STDSHELLWINDOW::OPENDBGLOBAL()
{
    ::OPENDBGLOBAL();
    setClientCaption();
    // An empty sample client gets its data from the program's archive.
    MUSTERINSTALL();
}

void STDSHELLWINDOW::OPENREINDEX()
{
    const QString title = QStringLiteral("Re-Index Database");
    const QString text = ANZAHLCHILD() > 0
        ? QStringLiteral("Es werden alle Fenster geschlossen\r\n\r\nRe-index wirklich ausführen ?")
        : QStringLiteral("Re-index wirklich ausführen ?");
    if (!ui::Dialogs::instance().question(this, text, title))
        return;
    CLOSEALL();
    ::CLOSEDBGLOBAL();
    INDEX_NEU(true);
    OPENDBGLOBAL();
}

void STDSHELLWINDOW::SALDONEURECHNEN()
{
    if (ui::Dialogs::instance().question(
            this, QStringLiteral("Der Saldo aller Finanzkonten wird neu berechnet\r\n\r\nFunktion wirklich ausführen ?"),
            QStringLiteral("Saldo Neu")))
        SALDO_NEURECHNEN();
}

void STDSHELLWINDOW::OPENMANDANT()
{
    // The client-opening dialog belongs to the client page's subsystem.
    if (hasOperation(QStringLiteral("DLG_MANDANTOPEN")))
        runOperation(QStringLiteral("DLG_MANDANTOPEN"));
}

void STDSHELLWINDOW::OPENMANDANTNEU()
{
    if (gcMandant.startsWith(QLatin1Char('K'))) {
        ui::Dialogs::instance().warning(this,
                                        QStringLiteral("Die Erstellung eines neuen Mandanten\r\nist nur bei geöffneten "
                                                       "Orginaldaten eines Mandanten möglich!"),
                                        gcAchtung);
        return;
    }
    runOperation(QStringLiteral("OPENSTAMMDAT"), {QStringLiteral("TAB_MANDANTDATEN")});
}

void STDSHELLWINDOW::MANDANTOPENNEU()
{
    CLOSEALL();
    runOperation(QStringLiteral("OPENSTAMMDAT"), {QStringLiteral("TAB_MANDANTDATEN")});
}

QDate STDSHELLWINDOW::DATUMSICHERUNG() const
{
    return data::lastBackupDate();
}
