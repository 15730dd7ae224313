#pragma once
// The public holidays of one year for Germany ("D") or Austria ("A"), with
// up to seven regional holidays chosen by flags.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace calc {

struct Feiertag {
    QString name;
    QDate datum;
    QString art; // "gemeinsam und " or "regional und ", then "feststehend " or "beweglich "
};

// Easter Sunday by the program's integer rule (Gregorian for 1583 to 2399).
QDate ostersonntag(int year);

// year: empty when the caller passed no number (then this year, from the
// clock). country: empty when not a text; then "D" and no regional holiday.
// regions: empty when not a text ("0000000"); character k at or above "1"
// sets regional holiday k. Sorted by date; rows of one date in any order.
QList<Feiertag> FEIERTAGGESETZ(std::optional<int> year = {}, std::optional<QString> country = {},
                               std::optional<QString> regions = {});

} // namespace calc
