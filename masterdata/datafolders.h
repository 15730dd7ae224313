#pragma once
// The folder group of the options page: data, export and backup folders and
// the backup reminder interval; saving a new data folder moves the data
// there. The page hands the four fields in a draft.
#include <QString>

class QWidget;

// Creates every missing level of the folder; true when it exists afterwards.
bool CREATEDIRECTORY(const QString& cPath);
// The nIndex-th piece of cString between separators; "" when there are
// fewer pieces. A separator of several characters counts its characters.
QString TOKEN(const QString& cString, int nIndex, const QString& cSep = QStringLiteral(","));

namespace masterdata {

// Whether two folder paths name the same place: letter case as the file
// resolver treats it, trailing separators, "..", symbolic links.
bool sameFolder(const QString& a, const QString& b);

// Writes the key into the runtime section of the INI file; false when the
// file did not take it (true without an INI file).
bool writeRuntimeKey(const QString& key, const QString& value);
// The warning that what `subjectAndVerb` names ("Der Datenordner konnte")
// could not be entered in the INI file.
QString notEnteredInIni(const QString& subjectAndVerb);

// SE_BUCHDAT, SE_EXPORTDAT, SE_SICHERUNG, SE_TAGE.
struct FolderDraft {
    QString daten;
    QString exportPfad;
    QString sicherung;
    QString tage;
};

class FolderSection {
public:
    explicit FolderSection(QWidget* owner = nullptr);

    FolderDraft FILL_ORDNER() const;
    // Folder choosers: the chosen folder into its field; cancel changes nothing.
    void PB_BUCHDAT(FolderDraft& draft);
    void PB_EXPORTDAT(FolderDraft& draft);
    void PB_SICHERUNG(FolderDraft& draft);
    // Stores the group in order; the first message ends the click. A field
    // answered No is put back to the current folder.
    void PB_SAVEORDNER(FolderDraft& draft);

private:
    // The export or backup step; empty when it passed.
    QString saveFolder(QString& field, QString& global, const QString& key);
    // The data-folder step; empty when it passed.
    QString moveData(const QString& folder);

    QWidget* m_owner;
};

} // namespace masterdata
