#include "masterdata/zuordnung.h"

#include "framework/globals.h"
#include "framework/testerlaubt.h"
#include "masterdata/stammhelfer.h"
#include "platform/ui/dialogs.h"

void ZuordnungService::SELECT_BBDATEN(std::uint32_t n)
{
    if (n == 0)
        return;
    const int col = satzSpalte() - 1;
    for (int i = 0; i < aDaten.size(); ++i) {
        if (aDaten[i].value(col).toUInt() == n) {
            datenZeile = i;
            return;
        }
    }
}

void ZuordnungService::SELECT_BBZUORD(std::uint32_t n)
{
    if (n == 0)
        return;
    for (int i = 0; i < aZuord.size(); ++i) {
        if (aZuord[i].value(5).toUInt() == n) {
            zuordZeile = i;
            return;
        }
    }
}

std::uint32_t ZuordnungService::datenSatz() const
{
    return datenZeile >= 0 && datenZeile < aDaten.size() ? aDaten[datenZeile].value(satzSpalte() - 1).toUInt() : 0;
}

QString ZuordnungService::datenWert(int column) const
{
    return datenZeile >= 0 && datenZeile < aDaten.size() ? aDaten[datenZeile].value(column - 1).toString()
                                                          : QString();
}

std::uint32_t ZuordnungService::zuordSatz() const
{
    return zuordZeile >= 0 && zuordZeile < aZuord.size() ? aZuord[zuordZeile].value(5).toUInt() : 0;
}

ArrayDruck ZuordnungService::FILEREPORT() const
{
    ArrayDruck d;
    d.columns = aKopfDaten;
    d.rows = aDaten;
    d.title = titel();
    switch (entwurf.ebene) {
    case Ebene::BA: d.subtitle = QStringLiteral("je Buchungsart"); break;
    case Ebene::HG: d.subtitle = QStringLiteral("je Sachkonto HG ") + entwurf.hgText; break;
    case Ebene::UG: d.subtitle = QStringLiteral("je Sachkonto UG ") + entwurf.ugText; break;
    case Ebene::Keine: break;
    }
    return d;
}

void ZuordnungService::warn(const QString& text)
{
    ui::Dialogs::instance().warning(m_owner, text, gcAchtung);
}

bool ZuordnungService::ask(const QString& text, const QString& title)
{
    return ui::Dialogs::instance().question(m_owner, text, title);
}

bool ZuordnungService::refused()
{
    return !md::refusedRight(m_owner, ErlaubnisStammdaten).isEmpty();
}

void ZuordnungService::bindDaten(std::uint32_t remembered)
{
    datenZeile = aDaten.isEmpty() ? -1 : 0;
    if (remembered > 0)
        SELECT_BBDATEN(remembered);
}

void ZuordnungService::bindZuord()
{
    zuordZeile = aZuord.isEmpty() ? -1 : 0;
}

QString ZuordnungService::hg2() const
{
    return md::fit(entwurf.hg, 2);
}
