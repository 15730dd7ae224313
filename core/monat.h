#pragma once
// Calendar arithmetic beyond adding days: month starts and ends, shifting by
// whole months, short month names, week numbers and 30E/360 interest days.
// Shared with Talvero: includes nothing of Velkaro but platform/.
// An omitted date means today (from the clock); an empty date gives an empty
// date or 0.
#include "platform/rt/clock.h"

#include <QDate>
#include <QString>

QDate MONATBOM(const QDate& d = rt::Today());
QDate MONATEOF(const QDate& d = rt::Today());

// d shifted by n months, the day clamped to the last day of the target month.
QDate MONATADD(const QDate& d = rt::Today(), int n = 1);
// The same result as MONATADD, computed month by month.
QDate ADDMONTH(const QDate& d = rt::Today(), int n = 1);
QDate __ADDMONTH(const QDate& d, int n);

// Days of month m (1 to 12) of year y.
int monthLength(int y, int m);
// ADDMONTH on plain numbers for n from 1 to 12: the day clipped to the
// month reached, so a clipped day carries on to the next step.
void stepMonths(int& y, int& m, int& d, int n);

// "Jan", "Feb", "März", "April", "Mai", "Juni", "Juli", "Aug", ...; empty
// outside 1 to 12.
QString MONATKURZNAME(int month);

// Week number 1 to 53, weeks from Monday to Sunday. As ISO 8601, except that
// the last days of December keep the year's own count (31 December is
// always week 52 or 53, never week 1).
int WEEK(const QDate& d = rt::Today());
// A date inside week w: the Monday for w > 1, the Thursday of week 1 else.
QDate WEEKDATE(int w, int year = rt::Today().year());

// Interest days between two dates in either order, 30E/360.
int ZINSTAGE(const QDate& a = rt::Today(), const QDate& b = rt::Today());
