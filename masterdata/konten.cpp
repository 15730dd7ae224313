#include "masterdata/konten.h"

#include "data/opendbglobal.h"
#include "data/recordfields.h"
#include "framework/globals.h"
#include "framework/storefields.h"
#include "framework/testerlaubt.h"
#include "masterdata/stammhelfer.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/ui/dialogs.h"

using md::CRLF;
using data::field;
using md::fit;
using data::trimmed;

namespace {

QString zweistellig(int n)
{
    return rt::PadL(QString::number(n), 2, QLatin1Char('0'));
}

// Whether a row of `server` (in its current order, positioned by a seek of
// `key`) with field `fieldName` equal to `name` exists while the key holds.
bool nameVergeben(table::DBSERVER& server, const QString& key, const QStringList& keyFields, const QString& name)
{
    for (server.SEEK(key); !server.EoF(); server.SKIP()) {
        QString k;
        for (const QString& f : keyFields)
            k += server.FIELDGET(f).toString();
        if (!k.startsWith(key))
            break;
        if (server.FIELDGET(QStringLiteral("Benennung")).toString() == name)
            return true;
    }
    return false;
}

// First free number in the range of `key`: the walk counts while the numbers
// run 1, 2, 3, ... in key order.
int ersteFreie(table::DBSERVER& server, const QString& key, const QStringList& keyFields, const QString& numberField)
{
    int n = 1;
    for (server.SEEK(key); !server.EoF(); server.SKIP()) {
        QString k;
        for (const QString& f : keyFields)
            k += server.FIELDGET(f).toString();
        if (!k.startsWith(key) || int(rt::Val(server.FIELDGET(numberField).toString())) != n)
            break;
        ++n;
    }
    return n;
}

const QStringList kBAHG = {QStringLiteral("BA"), QStringLiteral("HG")};
const QStringList kBA = {QStringLiteral("BA")};

} // namespace

// Both plans keep groups and sub-accounts in tables of one layout; they differ
// in the tables, their tags and the word for an account.
struct KontenPlan {
    table::DBSERVER& hg;
    table::DBSERVER& ug;
    QString hgTag;
    QString ugTag;
    QString nameTag;
    QString konto;  // in messages: "Das einzige Sachkonto"
    QString konten; // in titles: "Sachkonten Untergruppe löschen"
};

namespace {

KontenPlan sachPlan()
{
    return {*goHGDB, *goUGDB, QStringLiteral("SaHG"), QStringLiteral("SaUG"), QStringLiteral("SaBenennung"),
            QStringLiteral("Sachkonto"), QStringLiteral("Sachkonten")};
}

KontenPlan steuerPlan()
{
    return {*goSteuerHGDB,
            *goSteuerUGDB,
            QStringLiteral("StHG"),
            QStringLiteral("StUG"),
            QStringLiteral("StBenennung"),
            QStringLiteral("Steuerkonto"),
            QStringLiteral("Steuerkonten")};
}

// The printed plan of kind `ba`: title, and a row from `zeile(erste)` for each
// sub-account under its group, both tables in the order the grids show.
template <class Zeile>
void planDrucken(const KontenPlan& p, KontenplanDruck& d, const QString& ba, const QString& symSortHG,
                 const QString& symSortUG, Zeile zeile)
{
    d.title = p.konten + QLatin1Char(' ') +
              (ba == QStringLiteral("A") ? QStringLiteral("Ausgaben") : QStringLiteral("Einnahmen"));
    const bool nameHG = symSortHG.compare(QStringLiteral("Benennung"), Qt::CaseInsensitive) == 0;
    const bool nameUG = symSortUG.compare(QStringLiteral("Benennung"), Qt::CaseInsensitive) == 0;
    p.hg.SETORDER(nameHG ? p.nameTag : p.hgTag);
    p.hg.ORDERDESCEND(false);
    p.ug.SETORDER(nameUG ? p.nameTag : p.ugTag);
    p.ug.ORDERDESCEND(false);
    for (p.hg.SEEK(ba); !p.hg.EoF() && field(p.hg, "BA") == ba; p.hg.SKIP()) {
        const QString hg = field(p.hg, "HG");
        bool erste = true;
        for (p.ug.SEEK(ba + hg); !p.ug.EoF() && field(p.ug, "BA") == ba && field(p.ug, "HG") == hg; p.ug.SKIP()) {
            d.rows.append(zeile(erste));
            erste = false;
        }
    }
}

} // namespace

bool KontenService::refused()
{
    return !md::refusedRight(m_owner, ErlaubnisStammdaten).isEmpty();
}

void KontenService::warn(const QString& text)
{
    ui::Dialogs::instance().warning(m_owner, text, gcAchtung);
}

bool KontenService::ask(const QString& text, const QString& title)
{
    return ui::Dialogs::instance().question(m_owner, text, title);
}

std::optional<std::uint32_t> KontenService::neueUG(const KontenPlan& p, int breite, const std::function<bool()>& pruefen,
                                                   const std::function<void()>& ergaenzen)
{
    if (refused() || auswahl.hg == 0)
        return {};
    const QString ba = entwurf.ba;
    p.hg.GOTO(auswahl.hg);
    const QString hg = field(p.hg, "HG");
    const QString name = fit(entwurf.benennungUG, breite);
    p.ug.SETORDER(p.ugTag);
    if (nameVergeben(p.ug, ba + hg, kBAHG, name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
        return {};
    }
    const int n = ersteFreie(p.ug, ba + hg, kBAHG, QStringLiteral("UG"));
    if (n > 99) {
        warn(QStringLiteral("Hinzufügen nicht möglich") + CRLF +
             QStringLiteral("Es können nur 99 Untergruppen erstellt werden"));
        return {};
    }
    if (!pruefen())
        return {};
    if (!ask(QStringLiteral("Neue Untergruppe : ") + name + CRLF + QStringLiteral("wirklich hinzufügen ?"),
             p.konten + QStringLiteral(" Untergruppe hinzufügen")))
        return {};
    p.ug.SETORDER(p.ugTag);
    const std::uint32_t rec = md::takeRecord(p.ug, {QStringLiteral("BA"), QStringLiteral("HG"), QStringLiteral("UG")});
    if (rec == 0)
        return {};
    if (!storeFields(p.ug, {{QStringLiteral("BA"), ba},
                            {QStringLiteral("HG"), hg},
                            {QStringLiteral("UG"), zweistellig(n)},
                            {QStringLiteral("Benennung"), name}}))
        return {};
    ergaenzen();
    p.ug.COMMIT();
    return rec;
}

bool KontenService::loescheUG(const KontenPlan& p, const std::function<bool(const QString& key)>& gebucht,
                              const QString& frage)
{
    if (refused() || auswahl.ug == 0)
        return false;
    p.ug.GOTO(auswahl.ug);
    const QString ba = field(p.ug, "BA");
    const QString hg = field(p.ug, "HG");
    const QString ug = field(p.ug, "UG");
    const QString name = field(p.ug, "Benennung");
    p.ug.SETORDER(p.ugTag);
    p.ug.SEEK(ba + hg);
    p.ug.SKIP();
    if (p.ug.EoF() || field(p.ug, "BA") + field(p.ug, "HG") != ba + hg) {
        warn(QStringLiteral("Die Untergruppe ") + name + CRLF + QStringLiteral("ist das einzige ") + p.konto +
             QStringLiteral(" einer Hauptgruppe,") + CRLF + QStringLiteral("und darf deshalb nicht gelöscht werden !"));
        return false;
    }
    if (gebucht(ba + hg + ug)) {
        warn(QStringLiteral("Die Untergruppe ") + name + CRLF + gcBereitsVerwendet + CRLF +
             QStringLiteral("und darf deshalb nicht gelöscht werden !"));
        return false;
    }
    if (!ask(QStringLiteral("Die Untergruppe ") + name + CRLF + frage, p.konten + QStringLiteral(" Untergruppe löschen")))
        return false;
    p.ug.GOTO(auswahl.ug);
    p.ug.DELETE();
    p.ug.COMMIT();
    return true;
}

// ---- category accounts ------------------------------------------------------

int SachkontoService::ersteFreieHG(const QString& ba)
{
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    return ersteFreie(*goHGDB, ba, kBA, QStringLiteral("HG"));
}

std::optional<std::uint32_t> SachkontoService::PB_NEUHG()
{
    if (refused())
        return {};
    const QString ba = entwurf.ba;
    const QString name = fit(entwurf.benennungHG, 20);
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    if (nameVergeben(*goHGDB, ba, kBA, name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF +
             QStringLiteral("wurde bereits für eine Sachkonten Hauptgruppe verwendet!"));
        return {};
    }
    const int n = ersteFreieHG(ba);
    if (n > 99) {
        warn(QStringLiteral("Hinzufügen nicht möglich") + CRLF +
             QStringLiteral("Es können nur 99 Hauptgruppen erstellt werden"));
        return {};
    }
    if (!ask(QStringLiteral("Neue Hauptgruppe : ") + name + CRLF + QStringLiteral("wirklich hinzufügen ?"),
             QStringLiteral("Sachkonten Hauptgruppe hinzufügen")))
        return {};
    const QString hg = zweistellig(n);
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    const std::uint32_t rec = md::takeRecord(*goHGDB, {QStringLiteral("BA"), QStringLiteral("HG")});
    if (rec == 0)
        return {};
    if (!storeFields(*goHGDB, {{QStringLiteral("BA"), ba},
                               {QStringLiteral("HG"), hg},
                               {QStringLiteral("KA"), QStringLiteral("H")},
                               {QStringLiteral("Benennung"), name}}))
        return {};
    goHGDB->COMMIT();
    goUGDB->APPEND();
    if (!storeFields(*goUGDB, {{QStringLiteral("BA"), ba},
                               {QStringLiteral("HG"), hg},
                               {QStringLiteral("UG"), QStringLiteral("01")},
                               {QStringLiteral("Benennung"), QStringLiteral("Sonstiges")}}))
        return {};
    goUGDB->COMMIT();
    return rec;
}

std::optional<std::uint32_t> SachkontoService::PB_ANDERSHG()
{
    if (refused() || auswahl.hg == 0)
        return {};
    goHGDB->GOTO(auswahl.hg);
    const QString ba = field(*goHGDB, "BA");
    const QString hg = field(*goHGDB, "HG");
    const QString alt = field(*goHGDB, "Benennung");
    const QString altKA = field(*goHGDB, "KA");
    const QString name = fit(entwurf.benennungHG, 20);
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    if (name != alt && nameVergeben(*goHGDB, ba, kBA, name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
        return {};
    }
    const QString ka = entwurf.art2 ? QStringLiteral("F") : QStringLiteral("H");
    if (name == alt && ka == altKA)
        return {};
    const QString frage = QStringLiteral("Benennung bzw. Kontenart der Hauptgruppe wirklich ändern ?");
    goEADB->SETORDER(QStringLiteral("EABAHG"));
    const QString text = goEADB->SEEK(ba + hg) ? QStringLiteral("Die Hauptgruppe ") + alt + CRLF + gcBereitsVerwendet +
                                                     CRLF + CRLF + frage
                                               : frage;
    if (!ask(text, QStringLiteral("Sachkonten Hauptgruppe ändern")))
        return {};
    goHGDB->GOTO(auswahl.hg);
    if (!storeFields(*goHGDB, {{QStringLiteral("KA"), ka},
                               {QStringLiteral("Benennung"), name}}))
        return {};
    goHGDB->COMMIT();
    return auswahl.hg;
}

bool SachkontoService::PB_DELETEHG()
{
    if (refused() || auswahl.hg == 0)
        return false;
    goHGDB->GOTO(auswahl.hg);
    const QString ba = field(*goHGDB, "BA");
    const QString hg = field(*goHGDB, "HG");
    const QString name = field(*goHGDB, "Benennung");
    goEADB->SETORDER(QStringLiteral("EABAHG"));
    bool benutzt = goEADB->SEEK(ba + hg);
    if (!benutzt) {
        // Vehicles carry no booking kind: their group number counts for both.
        goKfzDB->SETORDER(QStringLiteral("KFZHGUG"));
        benutzt = goKfzDB->SEEK(hg);
    }
    if (benutzt) {
        warn(QStringLiteral("Die Hauptgruppe ") + name + CRLF + gcBereitsVerwendet + CRLF +
             QStringLiteral("und darf deshalb nicht gelöscht werden!"));
        return false;
    }
    if (!ask(QStringLiteral("Die Hauptgruppe ") + name + CRLF + QStringLiteral("mit Untergruppen wirklich löschen?"),
             QStringLiteral("Sachkonten Hauptgruppe löschen")))
        return false;
    goUGDB->SETORDER(QStringLiteral("SaUG"));
    while (goUGDB->SEEK(ba + hg))
        goUGDB->DELETE();
    goHGDB->GOTO(auswahl.hg);
    goHGDB->DELETE();
    goHGDB->COMMIT();
    goUGDB->COMMIT();
    return true;
}

std::optional<std::uint32_t> SachkontoService::PB_NEUUG()
{
    return neueUG(sachPlan(), 20, [] { return true; }, [] {});
}

std::optional<std::uint32_t> SachkontoService::PB_ANDERSUG()
{
    if (refused() || auswahl.ug == 0)
        return {};
    goUGDB->GOTO(auswahl.ug);
    const QString ba = field(*goUGDB, "BA");
    const QString hg = field(*goUGDB, "HG");
    const QString ug = field(*goUGDB, "UG");
    const QString alt = field(*goUGDB, "Benennung");
    const QString name = fit(entwurf.benennungUG, 20);
    if (name != alt) {
        goUGDB->SETORDER(QStringLiteral("SaUG"));
        if (nameVergeben(*goUGDB, ba + hg, kBAHG, name)) {
            warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
            return {};
        }
        const QString frage = QStringLiteral("Benennung der Untergruppe wirklich ändern ?");
        goEADB->SETORDER(QStringLiteral("EABAHGUG"));
        const QString text = goEADB->SEEK(ba + hg + ug) ? QStringLiteral("Das Sachkonto ") + alt + CRLF +
                                                              gcBereitsVerwendet + CRLF + CRLF + frage
                                                        : frage;
        if (!ask(text, QStringLiteral("Sachkonten Untergruppe ändern")))
            return {};
    }
    goUGDB->GOTO(auswahl.ug);
    if (!storeFields(*goUGDB, {{QStringLiteral("Benennung"), name}}))
        return {};
    goUGDB->COMMIT();
    return auswahl.ug;
}

bool SachkontoService::PB_DELETEUG()
{
    const auto gebucht = [](const QString& key) {
        goEADB->SETORDER(QStringLiteral("EABAHGUG"));
        return goEADB->SEEK(key);
    };
    return loescheUG(sachPlan(), gebucht, QStringLiteral("wirklich löschen?"));
}

std::optional<std::uint32_t> SachkontoService::PB_KOPIEHG()
{
    if (refused())
        return {};
    if (auswahl.hg == 0) {
        warn(QStringLiteral("Es wurde keine Sachkonten Hauptgruppe ausgewählt!"));
        return {};
    }
    const QString ba = entwurf.ba;
    const QString name = fit(entwurf.benennungHG, 20);
    goHGDB->GOTO(auswahl.hg);
    const QString quelleHG = field(*goHGDB, "HG");
    const QString quelleName = field(*goHGDB, "Benennung");
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    if (nameVergeben(*goHGDB, ba, kBA, name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF +
             QStringLiteral("wude bereits für eine Sachkonten Hauptgruppe verwendet!"));
        return {};
    }
    const int n = ersteFreieHG(ba);
    if (n > 99) {
        warn(QStringLiteral("Kopie nicht möglich") + CRLF + QStringLiteral("Es können nur 99 Hauptgruppen erstellt werden"));
        return {};
    }
    if (!ask(QStringLiteral("Es wird eine neue Hauptgruppe") + CRLF + QStringLiteral("mit der Benennung: ") + name + CRLF +
                 QStringLiteral("als Kopie der ausgewählten") + CRLF + QStringLiteral("Hauptgruppe: ") + quelleName +
                 CRLF + QStringLiteral("erstellt.") + CRLF + CRLF +
                 QStringLiteral("Möchten Sie diese Funktion jetzt ausführen?"),
             QStringLiteral("Neue Sachkonten Hauptgruppe")))
        return {};
    const QString hg = zweistellig(n);
    goHGDB->SETORDER(QStringLiteral("SaHG"));
    const std::uint32_t rec = md::takeRecord(*goHGDB, {QStringLiteral("BA"), QStringLiteral("HG")});
    if (rec == 0)
        return {};
    if (!storeFields(*goHGDB, {{QStringLiteral("BA"), ba},
                               {QStringLiteral("HG"), hg},
                               {QStringLiteral("KA"), QStringLiteral("H")},
                               {QStringLiteral("Benennung"), name}}))
        return {};
    goHGDB->COMMIT();
    kopiereUntergruppen(ba, quelleHG, hg);
    return rec;
}

void SachkontoService::kopiereUntergruppen(const QString& ba, const QString& quelle, const QString& ziel)
{
    goUGDB->SETORDER(QStringLiteral("SaUG"));
    goUGDB->SEEK(ba + quelle);
    while (!goUGDB->EoF() && field(*goUGDB, "BA") == ba && field(*goUGDB, "HG") == quelle) {
        const std::uint32_t vorlage = goUGDB->RECNO();
        const QString ug = field(*goUGDB, "UG");
        const QString benennung = field(*goUGDB, "Benennung");
        goUGDB->APPEND();
        if (!storeFields(*goUGDB, {{QStringLiteral("BA"), ba},
                                   {QStringLiteral("HG"), ziel},
                                   {QStringLiteral("UG"), ug},
                                   {QStringLiteral("Benennung"), benennung}}))
            return;
        goUGDB->COMMIT();
        // The copy sorts under its own group: go on from the template row.
        goUGDB->GOTO(vorlage);
        goUGDB->SKIP();
    }
}

KontenplanDruck SachkontoService::FILEREPORT(const QString& ba, const QString& symSortHG, const QString& symSortUG)
{
    KontenplanDruck d;
    d.columns = {{QStringLiteral("Hauptgruppe"), 14},
                 {QStringLiteral("Kontenart"), 7},
                 {QStringLiteral("Untergruppe"), 14},
                 {QStringLiteral("Konto"), 5}};
    planDrucken(sachPlan(), d, ba, symSortHG, symSortUG, [&](bool erste) {
        return QStringList{erste ? trimmed(*goHGDB, "Benennung") : QString(),
                           erste ? (field(*goHGDB, "KA") == QStringLiteral("H") ? QStringLiteral("Haushalt")
                                                                                : QStringLiteral("Firma"))
                                 : QString(),
                           trimmed(*goUGDB, "Benennung"), ba + field(*goUGDB, "HG") + field(*goUGDB, "UG")};
    });
    return d;
}

// ---- tax accounts -------------------------------------------------------------

namespace {

bool steuerGebucht(const QString& key)
{
    goEADB->SETORDER(QStringLiteral("EABASTKZ"));
    return goEADB->SEEK(key);
}

// A rate as the page shows and prints it: two decimals in five characters.
QString satzText(double x)
{
    return rt::PadL(rt::formatNumber(x, 2, false), 5);
}

} // namespace

std::optional<double> SteuerkontoService::satz()
{
    const double x = md::readNumber(entwurf.stSatz);
    // StSatz holds five places with two decimals; the table refuses more.
    if (rt::fixedText(x, 2).size() > 5) {
        warn(QStringLiteral("Der Steuersatz ") + rt::AllTrim(entwurf.stSatz) + CRLF + QStringLiteral("ist zu groß!"));
        return {};
    }
    return x;
}

std::optional<std::uint32_t> SteuerkontoService::PB_NEUHG()
{
    if (refused())
        return {};
    const QString ba = entwurf.ba;
    const QString name = fit(entwurf.benennungHG, 24);
    goSteuerHGDB->SETORDER(QStringLiteral("StHG"));
    if (nameVergeben(*goSteuerHGDB, ba, kBA, name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
        return {};
    }
    const int n = ersteFreie(*goSteuerHGDB, ba, kBA, QStringLiteral("HG"));
    if (n > 9) {
        warn(QStringLiteral("Hinzufügen nicht möglich") + CRLF +
             QStringLiteral("Es können nur 9 Hauptgruppen erstellt werden"));
        return {};
    }
    if (!ask(QStringLiteral("Neue Hauptgruppe : ") + name + CRLF + QStringLiteral("wirklich hinzufügen ?"),
             QStringLiteral("Steuerkonten Hauptgruppe hinzufügen")))
        return {};
    const QString hg = QString::number(n);
    goSteuerHGDB->SETORDER(QStringLiteral("StHG"));
    const std::uint32_t rec = md::takeRecord(*goSteuerHGDB, {QStringLiteral("BA"), QStringLiteral("HG")});
    if (rec == 0)
        return {};
    if (!storeFields(*goSteuerHGDB, {{QStringLiteral("BA"), ba},
                                     {QStringLiteral("HG"), hg},
                                     {QStringLiteral("KA"), entwurf.art2 ? QStringLiteral("M") : QStringLiteral("E")},
                                     {QStringLiteral("Benennung"), name}}))
        return {};
    goSteuerHGDB->COMMIT();
    goSteuerUGDB->SETORDER(QStringLiteral("StUG"));
    if (md::takeRecord(*goSteuerUGDB, {QStringLiteral("BA"), QStringLiteral("HG"), QStringLiteral("UG")}) != 0) {
        if (!storeFields(*goSteuerUGDB, {{QStringLiteral("BA"), ba},
                                         {QStringLiteral("HG"), hg},
                                         {QStringLiteral("UG"), QStringLiteral("01")},
                                         {QStringLiteral("Benennung"), QStringLiteral("Sonstiges")}}))
            return {};
        goSteuerUGDB->COMMIT();
    }
    return rec;
}

std::optional<std::uint32_t> SteuerkontoService::PB_ANDERSHG()
{
    if (refused() || auswahl.hg == 0)
        return {};
    goSteuerHGDB->GOTO(auswahl.hg);
    const QString ba = field(*goSteuerHGDB, "BA");
    const QString hg = field(*goSteuerHGDB, "HG");
    const QString alt = field(*goSteuerHGDB, "Benennung");
    const QString altKA = field(*goSteuerHGDB, "KA");
    const QString ka = entwurf.art2 ? QStringLiteral("M") : QStringLiteral("E");
    const QString name = fit(entwurf.benennungHG, 24);
    const bool gebucht = steuerGebucht(ba + hg);
    if (ka != altKA && gebucht) {
        warn(QStringLiteral("Die Kontenart kann nicht mehr geändert werden!"));
        return {};
    }
    goSteuerHGDB->SETORDER(QStringLiteral("StHG"));
    if (name != alt && nameVergeben(*goSteuerHGDB, ba, kBA, name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
        return {};
    }
    const QString text = gebucht ? QStringLiteral("Die Hauptgruppe ") + alt + CRLF + gcBereitsVerwendet + CRLF + CRLF +
                                       QStringLiteral("Hauptgruppe trotzdem ändern?")
                                 : QStringLiteral("Hauptgruppe wirklich ändern?");
    const bool ja = ask(text, QStringLiteral("Steuerkonten Hauptgruppe ändern"));
    goSteuerHGDB->GOTO(auswahl.hg);
    if (ja) {
        if (!storeFields(*goSteuerHGDB, {{QStringLiteral("KA"), ka},
                                         {QStringLiteral("Benennung"), name}}))
            return {};
    }
    goSteuerHGDB->COMMIT();
    if (!ja)
        return {};
    return auswahl.hg;
}

bool SteuerkontoService::PB_DELETEHG()
{
    if (refused() || auswahl.hg == 0)
        return false;
    goSteuerHGDB->GOTO(auswahl.hg);
    const QString ba = field(*goSteuerHGDB, "BA");
    const QString hg = field(*goSteuerHGDB, "HG");
    const QString name = field(*goSteuerHGDB, "Benennung");
    if (steuerGebucht(ba + hg)) {
        warn(QStringLiteral("Die Hauptgruppe ") + name + CRLF + gcBereitsVerwendet + CRLF +
             QStringLiteral("und darf deshalb nicht gelöscht werden!"));
        return false;
    }
    if (!ask(QStringLiteral("Die Hauptgruppe ") + name + CRLF + QStringLiteral("mit Untergruppen wirklich löschen?"),
             QStringLiteral("Steuerkonten Hauptgruppe löschen")))
        return false;
    goSteuerHGDB->SETORDER(QStringLiteral("StHG"));
    if (goSteuerHGDB->SEEK(ba + hg))
        goSteuerHGDB->DELETE();
    goSteuerHGDB->COMMIT();
    goSteuerUGDB->SETORDER(QStringLiteral("StUG"));
    while (goSteuerUGDB->SEEK(ba + hg))
        goSteuerUGDB->DELETE();
    goSteuerUGDB->COMMIT();
    return true;
}

std::optional<std::uint32_t> SteuerkontoService::PB_NEUUG()
{
    std::optional<double> rate = 0.0;
    return neueUG(
        steuerPlan(), 24, [&] { return !entwurf.art2 || (rate = satz()).has_value(); },
        [&] {
            if (entwurf.art2 && !storeFields(*goSteuerUGDB, {{QStringLiteral("StSatz"), *rate}}))
                return;
        });
}

std::optional<std::uint32_t> SteuerkontoService::PB_ANDERSUG()
{
    if (refused() || auswahl.ug == 0)
        return {};
    goSteuerUGDB->GOTO(auswahl.ug);
    const QString ba = field(*goSteuerUGDB, "BA");
    const QString hg = field(*goSteuerUGDB, "HG");
    const QString ug = field(*goSteuerUGDB, "UG");
    const QString alt = field(*goSteuerUGDB, "Benennung");
    const double altSatz = data::number(*goSteuerUGDB, "StSatz");
    const QString name = fit(entwurf.benennungUG, 24);
    const bool gebucht = steuerGebucht(ba + hg + ug);
    if (gebucht && satzText(md::readNumber(entwurf.stSatz)) != satzText(altSatz)) {
        warn(QStringLiteral("Da dieses Steuerkonto bereits bebucht wurde,") + CRLF +
             QStringLiteral("darf der Steuersatz nicht mehr geändert werden.") + CRLF + CRLF +
             QStringLiteral("Legen Sie für diesen Steuersatz ein neues Steuerkonto an !"));
        return {};
    }
    goSteuerUGDB->SETORDER(QStringLiteral("StUG"));
    if (name != alt && nameVergeben(*goSteuerUGDB, ba + hg, kBAHG, name)) {
        warn(QStringLiteral("Die Benennung ") + name + CRLF + gcBereitsVerwendet);
        return {};
    }
    std::optional<double> rate = 0.0;
    if (entwurf.art2 && !(rate = satz()))
        return {};
    const QString text = gebucht ? QStringLiteral("Das Steuerkonto ") + alt + CRLF + gcBereitsVerwendet + CRLF + CRLF +
                                       QStringLiteral("Untergruppe trotzdem ändern ?")
                                 : QStringLiteral("Untergruppe wirklich ändern ?");
    if (!ask(text, QStringLiteral("Steuerkonten Untergruppe ändern")))
        return {};
    goSteuerUGDB->GOTO(auswahl.ug);
    if (!storeFields(*goSteuerUGDB, {{QStringLiteral("Benennung"), name},
                                     {QStringLiteral("StSatz"), *rate}}))
        return {};
    goSteuerUGDB->COMMIT();
    return auswahl.ug;
}

bool SteuerkontoService::PB_DELETEUG()
{
    // The spelling of the question is the program's own.
    return loescheUG(steuerPlan(), steuerGebucht, QStringLiteral("wiklich löschen?"));
}

KontenplanDruck SteuerkontoService::FILEREPORT(const QString& ba, const QString& symSortHG, const QString& symSortUG)
{
    KontenplanDruck d;
    d.columns = {{QStringLiteral("Hauptgruppe"), 20, 0},
                 {QStringLiteral("Kontenart"), 8, 0},
                 {QStringLiteral("Untergruppe"), 20, 0},
                 {QStringLiteral("Konto"), 5, 0},
                 {QStringLiteral("Steuersatz"), 8, 1}};
    planDrucken(steuerPlan(), d, ba, symSortHG, symSortUG, [&](bool erste) {
        const QString art = (field(*goSteuerHGDB, "KA") == QStringLiteral("E") ? QStringLiteral("Est")
                                                                               : QStringLiteral("MwSt")) +
                            QStringLiteral("-Konto");
        return QStringList{erste ? trimmed(*goSteuerHGDB, "Benennung") : QString(), erste ? art : QString(),
                           trimmed(*goSteuerUGDB, "Benennung"),
                           ba + field(*goSteuerUGDB, "HG") + field(*goSteuerUGDB, "UG"),
                           satzText(data::number(*goSteuerUGDB, "StSatz"))};
    });
    return d;
}
