#pragma once
// Run-time settings of Velkaro, fixed once before anything else starts:
// deleted records hidden, tables shared, German messages and dates
// ("DD.MM.YYYY", two-digit years from 1950), six decimals, the DBF/CDX
// driver, decimal comma and thousands point.
void setRuntimeSettings();
