/*
 * Backs up the current client's tables into a ZIP archive and restores them from one, with a
 * single form for both directions. SETUP has to run before the dialog is shown: it picks the
 * direction, reveals the matching buttons and fills the fields from the log of the last backup.
 * PB_START1 checks the input and hands over to SICHERUNG, which writes the archive first and the
 * log afterwards; the position of the lines in that log is what SETUP relies on later. PB_START2
 * closes the global tables, tests for exclusive access, lets RUECKSICHERUNG replace the tables,
 * rebuilds the indexes and opens everything again.
 */
#include "masterdata/dlg_sicherung.h"

#include "core/codetexte.h"
#include "core/ledger.h"
#include "data/clientarchive.h"
#include "data/index_neu.h"
#include "data/opendbglobal.h"
#include "data/store.h"
#include "framework/dlgprogress.h"
#include "framework/globals.h"
#include "framework/programmpfade.h"
#include "framework/shellhost.h"
#include "framework/testerlaubt.h"
#include "platform/os/filesync.h"
#include "platform/os/paths.h"
#include "platform/rt/clock.h"
#include "platform/rt/cp1252.h"
#include "platform/rt/strings.h"
#include "platform/table/dbserver.h"
#include "platform/ui/dialogs.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace ui;

namespace {

const QString kAchtung = QStringLiteral("Achtung");
const QString kCrLf = QStringLiteral("\r\n");
// Lies in the client's own folder; SICHERUNG writes it and SETUP reads the archive's name and
// folder back from it.
const QString kLog = QStringLiteral("Sicherung.txt");

// Colours 1 (the labels) and 4 (the wait notice) of the colour table.
const QColor kTextColour(0, 0, 128);
const QColor kWaitColour(128, 0, 0);

void colour(QLabel* label, const QColor& c)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
}

// The log's bytes: cp1252, a character it cannot hold becomes "?". Archive
// name and folder never get here with one (the restore reads them back);
// only the client folder line, which nothing reads, may show a "?".
QByteArray toLogBytes(const QString& text)
{
    // Gives exactly one byte for each QChar, so the reserved size is the final one.
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const int b = rt::cp1252Byte(c);
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

// Only the last part of a path: neither "/" nor "\" may lead elsewhere.
QString lastPathPart(const QString& name)
{
    // Without a separator both searches give -1, so mid(0) returns the whole name. "a/b\c" gives
    // "c", and a name ending in a separator gives an empty string.
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

} // namespace

// When set, SICHERUNG calls this instead of ziparc::writeArchive. It is static and therefore holds
// for all instances of the dialog.
DLG_SICHERUNG::ArchiveWriter DLG_SICHERUNG::archiveWriter;

// Dots are removed first, so the only one left is that of the ending; then trailing blanks and
// everything up to the last slash go. "Nord/A.B. " leaves "AB", followed by two digits each for
// year, month and day and by ".ZIP".
QString proposedBackupName(const QString& clientName, const QDate& today)
{
    QString name = clientName;
    name.remove(QLatin1Char('.'));
    name = lastPathPart(rt::RTrim(name));
    return name + today.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".ZIP");
}

// The two "..." buttons lie on the same spot and the two start buttons overlap. All four are
// created hidden, and SETUP shows one of each pair.
const FormSpec& DLG_SICHERUNG_FRM::formSpec()
{
    static const FormSpec spec{
        .name = QStringLiteral("DLG_SICHERUNG_FRM"),
        .caption = QString(),
        .place = QRect(0, 0, 329, 213),
        .font = {QStringLiteral("MS Shell Dlg"), 8},
        .controls = {
            {.id = 100, .name = QStringLiteral("PB_START2"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Rücksicherung"), .place = QRect(191, 193, 67, 13),
             .style = style::Hidden | style::TabStop},
            {.id = 101, .name = QStringLiteral("PB_ABBRUCH"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Abbrechen"), .place = QRect(262, 193, 47, 13), .style = style::TabStop},
            {.id = 102, .name = QStringLiteral("FT_TEXT"), .kind = ControlKind::FixedText,
             .place = QRect(22, 149, 200, 10)},
            {.id = 103, .name = QStringLiteral("ME_SICHERUNG"), .kind = ControlKind::MultiLineEdit,
             .place = QRect(21, 67, 287, 77), .style = style::ReadOnly | style::Border},
            {.id = 104, .name = QStringLiteral("FT_SICHERUNG"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Letzte Datensicherung"), .place = QRect(22, 56, 80, 9)},
            {.id = 105, .name = QStringLiteral("SE_SIDATEI"), .kind = ControlKind::Edit,
             .place = QRect(21, 160, 270, 12), .style = style::TabStop | style::Border | style::AutoHScroll},
            {.id = 106, .name = QStringLiteral("PB_AUSWAHL1"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("..."), .place = QRect(292, 160, 16, 12), .style = style::Hidden | style::TabStop},
            {.id = 107, .name = QStringLiteral("FT_HINWEIS"), .kind = ControlKind::FixedText,
             .place = QRect(21, 8, 287, 43), .style = style::WordWrap},
            {.id = 108, .name = QStringLiteral("FT_WARTEN"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Bitte warten!"), .place = QRect(137, 195, 47, 9), .style = style::Hidden},
            {.id = 109, .name = QStringLiteral("PB_START1"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("Sicherung"), .place = QRect(211, 193, 47, 13),
             .style = style::Hidden | style::TabStop},
            {.id = 110, .name = QStringLiteral("PB_AUSWAHL2"), .kind = ControlKind::PushButton,
             .caption = QStringLiteral("..."), .place = QRect(292, 160, 16, 12), .style = style::Hidden | style::TabStop},
            {.id = 111, .name = QStringLiteral("SE_SINAME"), .kind = ControlKind::Edit,
             .place = QRect(118, 176, 173, 12), .style = style::TabStop | style::Border | style::AutoHScroll},
            {.id = 112, .name = QStringLiteral("FT_SINAME"), .kind = ControlKind::FixedText,
             .caption = QStringLiteral("Name der Sicherungsdatei"), .place = QRect(22, 177, 94, 10)},
        },
    };
    return spec;
}

// Builds the form and then looks the controls up by the names given in formSpec, so a renamed
// control has to be changed in both places and in the setMethod calls of the derived class.
DLG_SICHERUNG_FRM::DLG_SICHERUNG_FRM(QWidget* owner, const QVariant& extra) : DIALOGWINDOW(owner, true)
{
    PREINIT(owner, extra);
    buildForm(formSpec());
    PB_START2_BUTTON = control<QPushButton>(QStringLiteral("PB_START2"));
    PB_ABBRUCH_BUTTON = control<QPushButton>(QStringLiteral("PB_ABBRUCH"));
    FT_TEXT = control<QLabel>(QStringLiteral("FT_TEXT"));
    ME_SICHERUNG = control<QPlainTextEdit>(QStringLiteral("ME_SICHERUNG"));
    FT_SICHERUNG = control<QLabel>(QStringLiteral("FT_SICHERUNG"));
    SE_SIDATEI = control<QLineEdit>(QStringLiteral("SE_SIDATEI"));
    PB_AUSWAHL1_BUTTON = control<QPushButton>(QStringLiteral("PB_AUSWAHL1"));
    FT_HINWEIS = control<QLabel>(QStringLiteral("FT_HINWEIS"));
    FT_WARTEN = control<QLabel>(QStringLiteral("FT_WARTEN"));
    PB_START1_BUTTON = control<QPushButton>(QStringLiteral("PB_START1"));
    PB_AUSWAHL2_BUTTON = control<QPushButton>(QStringLiteral("PB_AUSWAHL2"));
    SE_SINAME = control<QLineEdit>(QStringLiteral("SE_SINAME"));
    FT_SINAME = control<QLabel>(QStringLiteral("FT_SINAME"));
    for (QLabel* l : {FT_TEXT, FT_SICHERUNG, FT_SINAME})
        colour(l, kTextColour);
    colour(FT_WARTEN, kWaitColour);
    POSTINIT(owner, extra);
}

// Only binds the buttons. Until SETUP has run, neither a start button nor a folder button is
// visible.
DLG_SICHERUNG::DLG_SICHERUNG(QWidget* owner) : DLG_SICHERUNG_FRM(owner)
{
    setMethod(QStringLiteral("PB_AUSWAHL1"), [this] { PB_AUSWAHL1(); });
    setMethod(QStringLiteral("PB_AUSWAHL2"), [this] { PB_AUSWAHL2(); });
    setMethod(QStringLiteral("PB_START1"), [this] { PB_START1(); });
    setMethod(QStringLiteral("PB_START2"), [this] { PB_START2(); });
    setMethod(QStringLiteral("PB_ABBRUCH"), [this] { PB_ABBRUCH(); });
}

// Prepares the form for a backup (lBackup true) or a restore. Both directions show the last log; a
// backup then proposes folder and archive name, a restore proposes the archive named in the log.
void DLG_SICHERUNG::SETUP(bool lBackup, const QString& cCaption)
{
    m_backup = lBackup;
    m_lastFile.clear();
    m_lastFolder.clear();
    QFile log(os::resolve(gcMandantPfad + kLog));
    // The path is tested before the open, so with no client folder set no log is looked for in the
    // working directory.
    if (gcMandantPfad.isEmpty() || !log.open(QIODevice::ReadOnly)) {
        ME_SICHERUNG->setPlainText(lBackup ? QStringLiteral("Es wurde noch keine Sicherungsdatei angelegt!")
                                           : QStringLiteral("Es wurde keine Sicherungsdatei gefunden!\n"
                                                            "Wählen Sie eine gültige Datensicherung selber aus."));
    } else {
        QString text = rt::fromCp1252(log.readAll());
        log.close();
        // Line ends are reduced to a plain line feed, so the split leaves no carriage return at
        // the end of the file name or the folder.
        text.replace(kCrLf, QStringLiteral("\n"));
        const QStringList lines = text.split(QLatin1Char('\n'));
        QString shown;
        for (const QString& line : lines)
            shown += line + QLatin1Char('\n');
        ME_SICHERUNG->setPlainText(shown);
        m_lastFile = lines.value(4).trimmed();
        m_lastFolder = lines.value(6).trimmed();
    }
    CAPTION(cCaption);

    if (lBackup) {
        // A configured folder that no longer exists is reported and not entered; the field then
        // stays as it is and the user has to choose one.
        const QString folder = rt::AllTrim(gcSicherungPfad);
        if (!folder.isEmpty()) {
            if (os::dirExists(folder))
                SE_SIDATEI->setText(folder);
            else
                Dialogs::instance().info(this,
                                         QStringLiteral("Der Ordner für die Sicherungsdatei\r\n") + folder
                                             + QStringLiteral("\r\nwurde nicht gefunden !"),
                                         gcAchtung);
        }
        SE_SINAME->setText(proposedBackupName(gcMandantName, rt::Today()));
        FT_TEXT->setText(QStringLiteral("Ordner zur ") + cCaption);
        PB_AUSWAHL1_BUTTON->show();
        PB_START1_BUTTON->show();
        FT_HINWEIS->setText(QStringLiteral("Die Daten für die Datensicherung werden\n"
                                           "von der Orginal Datenbasis übernommen!\n\n"
                                           "Wählen Sie bitte das Laufwerk und das Verzeichnis aus,\n"
                                           "in dem die Daten gespeichert werden sollen."));
    } else {
        // A restore takes the complete path from one field, so the separate archive name is not
        // needed.
        FT_SINAME->hide();
        SE_SINAME->hide();
        if (!m_lastFile.isEmpty()) {
            // Can be joined without a separator, because PB_START1 ends the folder with one before
            // it is logged.
            const QString last = m_lastFolder + m_lastFile;
            if (os::fileExists(last))
                SE_SIDATEI->setText(os::resolve(last));
            else
                ME_SICHERUNG->setPlainText(QStringLiteral("Die letzte Sicherungsdatei wurde nicht gefunden !"));
        } else {
            // Without an archive name in the log only the folder is offered, which is empty too
            // when there was no log.
            SE_SIDATEI->setText(m_lastFolder);
        }
        FT_TEXT->setText(QStringLiteral("Datei zur ") + cCaption);
        PB_AUSWAHL2_BUTTON->show();
        PB_START2_BUTTON->show();
        FT_HINWEIS->setText(QStringLiteral("Die Orginal Datenbasis wird durch die Daten\n"
                                           "der ausgewählten Sicherungsdatei überschrieben.\n\n"
                                           "Ihre aktuell vorhandenen Daten gehen dabei verloren !"));
    }
}

// Starts from the typed folder, or from the configured backup folder when the field is empty. A
// cancel returns an empty string and leaves the field alone.
void DLG_SICHERUNG::PB_AUSWAHL1()
{
    QString start = SE_SIDATEI->text().trimmed();
    if (start.isEmpty())
        start = gcSicherungPfad;
    const QString chosen =
        Dialogs::instance().existingFolder(this, QStringLiteral("Ordner für die Datensicherung auswählen"), start);
    if (!chosen.isEmpty())
        SE_SIDATEI->setText(ADDBACKSLASH(chosen));
}

void DLG_SICHERUNG::PB_AUSWAHL2()
{
    QString start = SE_SIDATEI->text().trimmed();
    // Compared in upper case, so ".zip" and ".ZIP" both count. Other text, even an empty field,
    // gets the ending appended before it goes to the file dialog.
    if (!start.toUpper().endsWith(QStringLiteral(".ZIP")))
        start += QStringLiteral(".zip");
    const QString chosen = Dialogs::instance().openFileName(this, QString(), start, QString());
    if (!chosen.isEmpty())
        SE_SIDATEI->setText(chosen);
}

// Returns drive, folder, name and extension in this order; PB_START1 reads the name as part 2 and
// the extension, with its dot, as part 3.
QStringList DLG_SICHERUNG::SET_SPLITPATH(const QString& cPath) const
{
    QString drive, dir, name, ext;
    MYSPLITPATH(cPath, drive, dir, name, ext);
    return {drive, dir, name, ext};
}

// Checks everything that can be checked before the first byte is written; each refusal shows a
// warning and leaves the dialog open. The order matters: the name is completed first and only then
// tested for an existing file and for characters the log cannot hold.
void DLG_SICHERUNG::PB_START1()
{
    auto fail = [this](const QString& text) { Dialogs::instance().warning(this, text, kAchtung); };
    // An empty answer means the user may do this; otherwise it is the text of the refusal.
    const QString refusal = TESTERLAUBT(ErlaubnisBuchung);
    if (!refusal.isEmpty())
        return fail(refusal);
    QString folder = SE_SIDATEI->text().trimmed();
    if (folder.isEmpty())
        return fail(QStringLiteral("Es wurde kein Verzeichnis ausgewählt!"));
    if (!os::dirExists(folder))
        return fail(QStringLiteral("Das Verzeichnis ") + folder + QStringLiteral(" existiert nicht!"));
    // SICHERUNG and the restore later simply append the file name, so the separator is added here.
    folder = ADDBACKSLASH(folder);

    QString name = SE_SINAME->text().trimmed();
    if (name.isEmpty())
        return fail(QStringLiteral("Es wurde kein Name erfasst!"));
    const QStringList parts = SET_SPLITPATH(name);
    // the folder parts of a typed name are dropped: the archive lies in the chosen folder
    const QString base = lastPathPart(parts[2]);
    // "Mai" and any name with another extension end as "Mai.ZIP" with a notice, while
    // "sub/Mai.zip" becomes "Mai.zip" and keeps the typed case of its ending.
    if (parts[3].toUpper() != QStringLiteral(".ZIP")) {
        name = base + QStringLiteral(".ZIP");
        Dialogs::instance().info(this, QStringLiteral("Die Dateiendung <.ZIP> wird automatisch gesetzt!"), kAchtung);
    } else {
        name = base + parts[3];
    }
    // Tests the base and not the name, which by now has at least its ending: a typed ".zip" or
    // "sub/" must not become a nameless archive.
    if (base.isEmpty())
        return fail(QStringLiteral("Es wurde kein Name erfasst!"));
    // Shown before the next check, so the user sees the completed name that a refusal talks about.
    SE_SINAME->setText(name);
    // An existing archive is refused and not overwritten; the user has to pick another name.
    if (os::fileExists(folder + name))
        return fail(QStringLiteral("Die Datei ") + name + QStringLiteral("\r\nexistiert bereits im Ordner \r\n") + folder);
    // The log holds both in cp1252 for the restore to find the archive again:
    // a character it lacks is refused before anything is written.
    if (const QString refusal = ledger::unstorableText({folder, name}); !refusal.isEmpty())
        return fail(refusal);

    // Keeps a click on Abbrechen from ending the dialog while SICHERUNG is at work in it.
    PB_ABBRUCH_BUTTON->setEnabled(false);
    FT_WARTEN->show();
    const bool written = SICHERUNG(folder, name);
    PB_ABBRUCH_BUTTON->setEnabled(true);
    FT_WARTEN->hide();
    // After a failure the dialog stays open, so folder or name can be changed for another try.
    if (written)
        ENDDIALOG(1);
}

// Collects the client's tables, writes them to cFolder + cFile and then writes the log. The folder
// must end with a separator. The result tells only whether the archive was written; a log that
// fails is reported but does not turn it into a failure.
bool DLG_SICHERUNG::SICHERUNG(const QString& cFolder, const QString& cFile)
{
    if (cFolder.isEmpty() || cFile.isEmpty())
        return false;
    const QStringList list = FILL_ARRAYDB(false);
    const QString archive = cFolder + cFile;
    // Taken once, so that date and time in the log belong to the same moment even around midnight.
    const QDateTime now = rt::Clock::instance().now();

    QString log;
    log += QStringLiteral("Protokoll zur Datensicherung") + kCrLf;
    log += QStringLiteral("vom: ") + now.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" um: ")
           + now.time().toString(QStringLiteral("HH:mm:ss")) + kCrLf;
    log += kCrLf;
    log += QStringLiteral("Die Sicherungsdaten wurden in der Datei:") + kCrLf;
    log += cFile + kCrLf;
    log += QStringLiteral("im Ordner:") + kCrLf;
    log += cFolder + kCrLf;
    log += QStringLiteral("gespeichert.") + kCrLf;
    log += QStringLiteral("Es wurden folgende ") + QString::number(list.size())
           + QStringLiteral(" Dateien aus dem Verzeichnis:") + kCrLf;
    log += gcMandantPfad + kCrLf;
    log += QStringLiteral("gesichert!") + kCrLf;

    DLGPROGRESS progress(parentWidget());
    progress.setWindowTitle(QStringLiteral("Datensicherung..."));
    progress.CANCEL(false);
    progress.COUNT(list.size());
    progress.SHOW();
    std::vector<ziparc::FileToAdd> files;
    for (int i = 0; i < list.size(); ++i) {
        // Counts the positions in the list, including tables that do not exist, so the bar still
        // reaches the number given to COUNT.
        progress.UPDATE(i + 1, QStringLiteral("Sichere Datei: ") + list[i]);
        const QString path = gcMandantPfad + list[i];
        // A table the client does not have is no error; it is missing from both the archive and
        // the file list in the log.
        if (!os::fileExists(path))
            continue;
        log += kCrLf + list[i];
        // The entry gets the bare table name without a folder; the restore recognises the client
        // by the first two characters of that name.
        files.push_back({os::resolve(path), list[i]});
    }
    // The archive first, complete and closed; the log only describes a backup that happened.
    QString error;
    const bool written = archiveWriter ? archiveWriter(archive, files, &error)
                                       : ziparc::writeArchive(archive, files, &error);
    // Closed on success and failure alike, before a warning can appear.
    progress.ENDDIALOG();
    if (!written) {
        Dialogs::instance().warning(this,
                                    QStringLiteral("Die Sicherungsdatei\r\n") + archive
                                        + QStringLiteral("\r\nkonnte nicht geschrieben werden!\r\n\r\n") + error,
                                    kAchtung);
        return false;
    }
    log += kCrLf + kCrLf + QStringLiteral("ENDE der Liste");

    // resolve() keeps the spelling already on the disk
    const bool logged = os::replaceFileSynced(os::resolve(gcMandantPfad + kLog), 0666,
                                                 os::asContents(toLogBytes(log)), nullptr);
    // The archive is complete at this point, so the user is only told; what may be missing is the
    // proposal of this archive in the next restore.
    if (!logged)
        Dialogs::instance().warning(this, QStringLiteral("Die Protokolldatei konnte nicht erstellt werden!"), kAchtung);
    return true;
}

// Restores the chosen archive over the current client's tables. Once CLOSEDBGLOBAL has run there
// is no early return until the tables are open again, because the rest of the program works with
// them.
void DLG_SICHERUNG::PB_START2()
{
    // Also takes back the wait notice, which is visible by the time of the last refusal; for the
    // earlier ones hiding it changes nothing.
    auto fail = [this](const QString& text) {
        FT_WARTEN->hide();
        Dialogs::instance().warning(this, text, kAchtung);
    };
    const QString refusal = TESTERLAUBT(ErlaubnisRuecksicherung);
    if (!refusal.isEmpty())
        return fail(refusal);
    const QString path = SE_SIDATEI->text().trimmed();
    if (path.isEmpty())
        return fail(QStringLiteral("Es wurde keine Datei ausgewählt!"));
    // A folder is turned down as well, since SETUP may have put only a folder into this field.
    if (!os::fileExists(path) || os::dirExists(path))
        return fail(QStringLiteral("Die Datei ") + path + QStringLiteral(" existiert nicht!"));
    // A client code ending in 0, such as "M0", is the sample client, whose data are not to be
    // replaced.
    if (gcMandant.endsWith(QLatin1Char('0')))
        return fail(QStringLiteral("Beim Muster Mandant kann keine Rücksicherung erfolgen!"));

    PB_ABBRUCH_BUTTON->setEnabled(false);
    FT_WARTEN->show();
    // The program's own tables are closed first, so that the test below does not run into them.
    CLOSEDBGLOBAL();
    table::SetExclusive(true);
    // The test table lives in its own block and is gone before the restore starts; otherwise it
    // would still hold the bookings file that is to be replaced.
    bool held = false;
    {
        // The exclusive-access test: no other may hold the bookings. A
        // bookings table that cannot be read is what the restore is for.
        EADB test;
        held = !test.USED() && test.heldElsewhere();
    }
    if (!held) {
        // The indexes are rebuilt only after a successful restore and still under exclusive
        // access, since they have to match the new tables.
        if (RUECKSICHERUNG(os::resolve(path)))
            INDEX_NEU(true);
    }
    // Switched off on both outcomes and before OPENDBGLOBAL, so that the global tables are not
    // opened exclusively and other users are not shut out.
    table::SetExclusive(false);
    OPENDBGLOBAL();
    PB_ABBRUCH_BUTTON->setEnabled(true);
    // Closes even when RUECKSICHERUNG failed, because it has already shown its own warning. Only
    // when somebody else holds the bookings does the dialog stay open for another try.
    if (!held) {
        ENDDIALOG(1);
        return;
    }
    fail(QStringLiteral("Der exclusiven Zugriff für die Datenrücksicherung ist nicht möglich.\r\n"
                        "Die Funktion wird deshalb nicht ausgeführt,\r\n"
                        "es müssen erst alle User das Programm beenden!"));
}

// Makes sure the archive can be read, holds a file and belongs to the current client, and then
// leaves the replacing to data::restoreClientTables. Every false result has already been reported
// to the user.
bool DLG_SICHERUNG::RUECKSICHERUNG(const QString& cArchive)
{
    QString error;
    // No list at all means the archive could not be read; a list without files is a different case
    // with its own message below.
    const auto entries = ziparc::listEntries(cArchive, &error);
    if (!entries) {
        // an unreadable archive is said so, not passed over in silence
        Dialogs::instance().warning(this, error, gcAchtung);
        return false;
    }
    // Points into the entry list, so it may be used only as long as that list exists. Folders are
    // skipped because their names say nothing about the client.
    const ziparc::Entry* first = nullptr;
    for (const auto& e : *entries)
        if (!e.isDirectory) {
            first = &e;
            break;
        }
    if (!first) {
        // an empty archive (a copy that failed, a folder only) restores nothing, and says so
        Dialogs::instance().warning(this,
                                    QStringLiteral("Die Sicherungsdatei\r\n") + cArchive
                                        + QStringLiteral("\r\nenthält keine Dateien. Es wurde nichts zurückgesichert!"),
                                    gcAchtung);
        return false;
    }
    QString drive, dir, base, ext;
    QString stored = first->name;
    // Entry names may use "/"; both kinds are brought to one separator before the name is split.
    stored.replace(QLatin1Char('/'), QLatin1Char('\\'));
    MYSPLITPATH(ziparc::entryFileName(stored), drive, dir, base, ext);
    // For client "M3" a first file "m3x.dbf" passes, as letter case is ignored, while "M4x.dbf" is
    // refused. Without this check another client's backup would go on to the restore.
    if (base.left(2).compare(gcMandant, Qt::CaseInsensitive) != 0) {
        Dialogs::instance().warning(this,
                                    QStringLiteral("Die Sicherungsdatei\r\n") + cArchive
                                        + QStringLiteral("\r\ngehört nicht zum Mandant ") + gcMandantName,
                                    gcAchtung);
        return false;
    }
    // every entry is checked and the live files change only when all are good
    const auto result = data::restoreClientTables(cArchive, parentWidget());
    if (!result.ok)
        Dialogs::instance().warning(this, result.error, gcAchtung);
    return result.ok;
}

// Ends with 0, while a finished backup or an attempted restore ends with 1.
void DLG_SICHERUNG::PB_ABBRUCH()
{
    ENDDIALOG(0);
}

// The first argument chooses backup (true) or restore, the second is the caption. Missing
// arguments read as false and an empty text, so a call without any opens the restore. SETUP has to
// come before SHOW, as it makes the buttons visible.
void registerBackupDialog()
{
    ShellHost::registerOperation(QStringLiteral("DLG_SICHERUNG"), [](ShellHost& shell, const QVariantList& args) {
        DLG_SICHERUNG dlg(qobject_cast<QWidget*>(shell.hostObject()));
        dlg.SETUP(args.value(0).toBool(), args.value(1).toString());
        dlg.SHOW();
    });
}
