#pragma once
// Text functions of the run time. Positions are 1-based as in xBase.
#include <QString>

namespace rt {

QString Trim(const QString& s);    // trailing blanks removed (= RTrim)
QString RTrim(const QString& s);
QString LTrim(const QString& s);
QString AllTrim(const QString& s);
QString PadR(const QString& s, int n, QChar fill = QLatin1Char(' '));
QString PadL(const QString& s, int n, QChar fill = QLatin1Char(' '));
QString PadC(const QString& s, int n, QChar fill = QLatin1Char(' '));
// Upper and lower case one character at a time, so the length never
// changes ("ß" stays "ß"; "ä" becomes "Ä").
QString Upper(const QString& s);
QString Lower(const QString& s);
QString SubStr(const QString& s, int start, int len = -1);
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
int At(const QString& needle, const QString& haystack);  // 0 when absent
int RAt(const QString& needle, const QString& haystack);
QString StrTran(const QString& s, const QString& find, const QString& repl);
QString Space(int n);
QString Replicate(const QString& s, int n);
bool Empty(const QString& s);  // only blanks, tabs, CR, LF
QString Stuff(const QString& s, int start, int del, const QString& insert);

} // namespace rt
