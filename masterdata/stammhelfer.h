#pragma once
// Small helpers the master-data services share: names brought to their field
// width, number fields read as the run time reads them, the rights check with
// its warning box, and taking a record for a new master-data row.
#include "platform/rt/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;
namespace table {
class DBSERVER;
}

namespace md {

inline const QString CRLF = QStringLiteral("\r\n");

// Padded with blanks or cut to `width` characters.
QString fit(const QString& text, int width);

// The number an edit field holds: "5.000,00", "1.000", "12,5", "7", "-3";
// blanks or no number give 0.
double readNumber(const QString& text);

// A rate or factor: a single point is its decimal point ("1.085"), so rates
// typed with a point keep their decimals.
double readRate(const QString& text);

// Empty when the user has right `right`; otherwise the refusal is shown in a
// warning box titled gcAchtung and the refusal text answered.
QString refusedRight(QWidget* owner, int right);

// The index of the row of `rows` whose record is `recNo`; -1 when none
// is (and for record 0).
template <class Row>
int rowOfRecord(const QList<Row>& rows, quint32 recNo)
{
    for (int i = 0; recNo != 0 && i < rows.size(); ++i)
        if (rows[i].recNo == recNo)
            return i;
    return -1;
}

// Whether record `recNo` of `server` is still the live row a list was read
// with; `same` compares its fields with the server on it. A list read before
// the data folder moved must not act on whatever record now has its number.
bool recordStillShows(table::DBSERVER& server, quint32 recNo, const std::function<bool()>& same);

// What the master-data services share: the window their boxes go to, the
// master-data rights check, the warning and the question.
class StammService {
public:
    explicit StammService(QWidget* owner) : m_owner(owner) {}

protected:
    // The user lacks the master-data right; the refusal has been shown.
    bool refused() const;
    // A warning box titled `title`, gcAchtung when it is empty.
    void warn(const QString& text, const QString& title = {}) const;
    bool ask(const QString& text, const QString& title) const;

    QWidget* m_owner;
};

// Takes a record for a new master-data row: the deleted record that comes
// first in the order whose key is made of `keyFields`, recalled and cleared,
// else a new blank record. Answers the record number, 0 when the table
// refused.
std::uint32_t takeRecord(table::DBSERVER& server, const QStringList& keyFields);

// Blanks every field of the current record.
void clearRecord(table::DBSERVER& server);

// An amount of currency `we` in the base currency; none when `we` has no
// rate row.
std::optional<Money> baseAmountOf(Money amount, const QString& we);

// Whether a live row of `server` makes `match` true; `match` reads the
// current record. Walks the rows in record order.
bool anyRow(table::DBSERVER& server, const std::function<bool()>& match);

// Kind, group, sub-account and finance account of a booking to come, as
// stored.
struct KontoBezug {
    QString ba, hg, ug, kto;
};
// Whether a scheduled booking, an automatic booking waiting on its page or a
// budget plan makes `nennt` true; read through servers of their own.
bool geplant(const std::function<bool(const KontoBezug&)>& nennt);

// Deletes the rows of `server` found under `key` in `order` and commits
// them (nothing when none is found); false when refused (told).
bool deleteFound(table::DBSERVER& server, const QString& order, const QString& key);


} // namespace md
