#pragma once
// Backup and restore of the open client: the tables into one ZIP archive with
// the log "Sicherung.txt" in the client folder, or the tables back from such
// an archive. The shell opens it through the operation "DLG_SICHERUNG".
#include "framework/controlsfwd.h"
#include "platform/ui/forms.h"
#include "platform/zip/ziparchive.h"

#include <QDate>
#include <functional>
#include <vector>

class DLG_SICHERUNG_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit DLG_SICHERUNG_FRM(QWidget* owner = nullptr, const QVariant& extra = {});
    static const ui::FormSpec& formSpec();

    QPushButton* PB_START2_BUTTON;
    QPushButton* PB_ABBRUCH_BUTTON;
    QLabel* FT_TEXT;
    QPlainTextEdit* ME_SICHERUNG;
    QLabel* FT_SICHERUNG;
    QLineEdit* SE_SIDATEI;
    QPushButton* PB_AUSWAHL1_BUTTON;
    QLabel* FT_HINWEIS;
    QLabel* FT_WARTEN;
    QPushButton* PB_START1_BUTTON;
    QPushButton* PB_AUSWAHL2_BUTTON;
    QLineEdit* SE_SINAME;
    QLabel* FT_SINAME;
};

class DLG_SICHERUNG : public DLG_SICHERUNG_FRM {
    Q_OBJECT
public:
    explicit DLG_SICHERUNG(QWidget* owner = nullptr);

    void SETUP(bool lBackup, const QString& cCaption);
    void PB_AUSWAHL1();
    void PB_AUSWAHL2();
    void PB_START1();
    // Writes the archive cFolder + cFile, then the log; false (after its
    // message) when the archive could not be written.
    bool SICHERUNG(const QString& cFolder, const QString& cFile);
    void PB_START2();
    bool RUECKSICHERUNG(const QString& cArchive);
    void PB_ABBRUCH();
    // {drive, folder, base name, extension}
    QStringList SET_SPLITPATH(const QString& cPath) const;

    // Writes the archive; tests put a failing writer here.
    using ArchiveWriter = std::function<bool(const QString& archive, const std::vector<ziparc::FileToAdd>& files,
                                             QString* error)>;
    static ArchiveWriter archiveWriter;

private:
    bool m_backup = true;
    QString m_lastFile;   // from line 5 of the log
    QString m_lastFolder; // from line 7 of the log
};

// The archive name proposed for a client on a day: the name without "." and
// trailing blanks, only its last path part, then yymmdd and ".ZIP".
QString proposedBackupName(const QString& clientName, const QDate& today);

// Registers "DLG_SICHERUNG" (arguments: backup flag, caption) for the shell.
void registerBackupDialog();
