#pragma once
// Date functions of the run time. The empty date is a null QDate.
#include <QDate>
#include <QString>

namespace rt {

QString DTOS(const QDate& d);          // "YYYYMMDD", eight blanks when empty
QDate STOD(const QString& s);          // empty date for blanks or nonsense
QString DTOC(const QDate& d);          // "DD.MM.YYYY", "  .  .    " when empty
// Reads "D.M.YYYY" / "DD.MM.YY" (two-digit years by the epoch); empty date
// for anything that is not a real date.
QDate CTOD(const QString& s);
// The month of a date, 0 for none, as Month(CTOD(s)); the written form
// "DD.MM.YYYY" is read from its digits without building the date.
int monthOfText(const QString& s);
int DOW(const QDate& d);               // Sunday = 1 ... Saturday = 7; 0 when empty
int Day(const QDate& d);
int Month(const QDate& d);
int Year(const QDate& d);
QDate BoM(const QDate& d);             // first of the month
QDate EoM(const QDate& d);             // last of the month
QString CMonth(const QDate& d);        // German month name
QString CDoW(const QDate& d);          // German day name
QString monthName(int month);          // 1..12, German
// Century for a two-digit year under the run time's epoch.
int expandYear(int twoDigitYear);

} // namespace rt
