#pragma once
// The client half of the client and user page and the open-client dialog:
// client records (create, rename, base currency, delete), opening a client's
// original data or its training copy, and copying a copy back. The widgets
// hand their values in a draft and show the state kept here; the shell is
// reached only through its operations (OPENDBGLOBAL, CLOSEALL,
// MANDANTOPENNEU).
//
// Every switch closes all child windows and all tables before it replaces or
// opens a file. A button handler that switches may therefore destroy the
// window of the page that called it: after the switch has begun it touches
// nothing of its service object.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class QWidget;
class ShellHost;

namespace masterdata {

struct ClientRow {
    QString id;
    QString name;
    QString baseCurrency;
    quint32 recNo = 0;
};

// "Mandant öffnen" on the page, the three options of the dialog.
enum class OpenChoice { None, NewCopy, OldCopy, Original };

// The page's input: SE_MANDANTNAME, CB_BW, "vom Mandant"/"keine", RBG_OPEN.
struct ClientDraft {
    QString name;
    QString currency;
    bool accountsFromClient = true;
    OpenChoice openChoice = OpenChoice::None;
};

// What selecting a row shows beside the draft.
struct ClientRowView {
    QString nr;              // FT_NR
    QString status;          // FT_STATUS
    QString mandantCaption;  // caption of RB_MANDANT
    bool copyDatEnabled = false;
    bool copyAltEnabled = false;
};

// Folder of a client variant: data folder + "Mandant_" + code + "/".
QString clientFolder(const QString& code);
// Whether client `id` has a training copy (its bookings file exists).
bool trainingCopyPresent(const QString& id);

// The shared open procedure: tables closed, a new training copy taken when
// asked for (all or nothing, through a staging folder), the client code set
// and written to the INI file, the client opened by the shell. False when the
// copy failed: then the previous client is open again and a message told why.
bool openClientVariant(ShellHost* shell, QWidget* owner, const QString& id, OpenChoice choice);
// Copies the open training copy back over the original data of its client
// (all or nothing) and opens the original. False when the copy failed.
bool copyTrainingCopyBack(ShellHost* shell, QWidget* owner);

class ClientService {
public:
    explicit ClientService(ShellHost* shell, QWidget* owner = nullptr);

    // AMANDANT from the client table; the current row kept by record number.
    void FILL_BBMANDANT();
    void SELECT_BBMANDANT(quint32 recNo);
    // The grid's cell selection: fills the draft and the row view from the
    // current row, CBASISWE included.
    void CELLSELECT(ClientDraft& draft);

    QString NEUID();
    // The handlers that may switch the client answer true when, instead,
    // the list was read again (the picked row no longer on its record);
    // after a switch they answer false and the page may be gone.
    bool PB_NEUMANDANT(ClientDraft& draft);
    void SET_WAEHRUNG(const ClientDraft& draft, bool creating);
    void PB_ANDERSMANDANT(ClientDraft& draft);
    // True when the rows changed (the client deleted or the list read again).
    bool PB_DELETEMANDANT();
    // The paths of the client's table and index files.
    static QStringList clientFiles(const QString& id);
    // Erases the client's table and index files; answers those that stay.
    static QStringList MANDANTDELETE(const QString& id);
    bool PB_OPENMANDANT(const ClientDraft& draft);
    bool PB_COPYDAT(const ClientDraft& draft);

    const QList<ClientRow>& rows() const { return AMANDANT; }
    int current() const { return m_current; }
    void setCurrent(int row) { m_current = (row >= 0 && row < AMANDANT.size()) ? row : -1; }
    quint32 currentRecNo() const { return m_current >= 0 ? AMANDANT[m_current].recNo : 0; }
    const ClientRowView& rowView() const { return m_view; }
    QString CBASISWE() const { return m_cBasisWE; }

private:
    void warn(const QString& text, const QString& title = {});
    // The chosen client once the right `right` is granted (else the refusal
    // is told): its id and trimmed name, the table on its row. `reread`
    // when the row was no longer on its record and the list was read again.
    std::optional<std::pair<QString, QString>> chosenClient(int right, bool& reread);
    // Whether the current row is still the client on its record; if not,
    // says so and reads the list again.
    bool pickedClientStands();

    ShellHost* m_shell;
    QWidget* m_owner;
    QList<ClientRow> AMANDANT;
    int m_current = -1;
    bool m_filled = false;
    QString m_cBasisWE;
    QString m_newId; // set by the id that the last NEUID gave
    ClientRowView m_view;
};

// The logic of DLG_MANDANTOPEN: the client list, the three options and the
// two buttons.
class MandantOpenDialog {
public:
    explicit MandantOpenDialog(ShellHost* shell, QWidget* owner = nullptr);

    struct Entry {
        QString id;
        QString name;
    };
    // INIT: the open client's name (or "nicht gefunden"), the list, the
    // open client chosen, SETPB and SETRB.
    void INIT();
    void SETPB();
    void SETRB();
    void LISTBOXSELECT(const QString& id);
    void BUTTONCLICK(OpenChoice choice);
    // 1 when the dialog closes after a switch, 0 when it stays open.
    int PB_OK();
    int PB_KOPIE();

    const QList<Entry>& entries() const { return m_entries; }
    QString currentName() const { return m_currentName; }
    QString value() const { return m_value; }
    OpenChoice choice() const { return m_choice; }
    bool okEnabled() const { return m_okEnabled; }
    bool kopieEnabled() const { return m_kopieEnabled; }
    bool copyAltEnabled() const { return m_copyAltEnabled; }
    int result() const { return m_result; }

private:
    // The refusal of the restore right, or that no client is chosen; empty when neither.
    QString refusal() const;
    // With windows open: asks `question` under `title` and closes them all;
    // false when the user said No.
    bool closeWindows(const QString& question, const QString& title);

    ShellHost* m_shell;
    QWidget* m_owner;
    QList<Entry> m_entries;
    QString m_currentName;
    QString m_value;
    OpenChoice m_choice = OpenChoice::None;
    bool m_okEnabled = false;
    bool m_kopieEnabled = false;
    bool m_copyAltEnabled = false;
    int m_result = 0;
};

} // namespace masterdata
