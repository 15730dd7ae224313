#pragma once
// The export of a search list: every booking the list shows, in its order,
// appended to a dBASE file with the names of its category, finance account,
// tax account and payee.
#include <QString>
#include <functional>

class DLGPROGRESS;
class QWidget;

namespace table {
class DBSERVER;
}

namespace recherche {

// The proposed file name: prefix, kind text and group (or payee or remark)
// text without trailing blanks, every "/" turned into "-".
QString exportName(const QString& prefix, const QString& kindText, const QString& groupText);

class BookingExport {
public:
    explicit BookingExport(QWidget* owner) : m_owner(owner) {}

    struct Result {
        int total = 0;   // bookings of the list
        int written = 0; // records appended
        QString error;   // why nothing (more) was written; empty when all went well
    };
    // Appends the list's bookings to `file`, created first when it does not
    // exist. The list's server stands on its record again afterwards. A file
    // that is one of the program's tables, no valid table, or has a field
    // narrower than the export's, and a name wider than its field, are
    // refused before anything is written.
    Result run(table::DBSERVER& list, const QString& file);

    // Called before each booking with the dialog and the records written so
    // far (tests press the cancel button here).
    std::function<void(DLGPROGRESS& progress, int written)> beforeBooking;

private:
    QWidget* m_owner;
};

} // namespace recherche
