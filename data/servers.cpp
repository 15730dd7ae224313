/*
 * Turns a table-server class into an open table. The constructors hand their stem and arguments to
 * openTableServer, which fills in the defaults, opens the file and then attaches the index.
 * newServer picks a class by name at run time and constructs it with default arguments, so it
 * takes the same path. File name and share flag are settled during construction, so the client
 * globals and run-time settings must be in place before a server is created.
 */
#include "data/servers.h"

#include "data/store.h"
#include "platform/os/paths.h"
#include "platform/rt/settings.h"

#include <QFileInfo>

namespace data {

// The stem counts only when no file is given. Nothing is returned, so a caller has to ask the
// server itself whether the open worked.
void openTableServer(table::DBSERVER& server, const QString& stem, const std::optional<QString>& file,
                     std::optional<bool> share, bool readOnly, bool withIndex)
{
    const QString name = file ? *file : tableBase(stem);
    const bool shared = share ? *share : !rt::settings().exclusive;
    // The index belongs to an open table, so a failed open ends here too.
    if (!server.open(name, shared, readOnly) || !withIndex)
        return;
    QString base = name;
    // A passed name may carry the extension, a default from tableBase has none: "M1EADB.DBF" loses
    // its last four characters, "M1EADB" stays, and both lead to "M1EADB.CDX".
    if (QFileInfo(base).suffix().compare(QLatin1String("DBF"), Qt::CaseInsensitive) == 0)
        base.chop(4);
    const QString cdx = base + QStringLiteral(".CDX");
    // Without an index file the server works in record order; the index
    // builder and the creators add the tags through it.
    if (os::fileExists(cdx))
        server.SETINDEX(cdx);
}

// A class missing from this list yields nullptr even if it is declared and has a constructor.
// Letter case is ignored.
std::unique_ptr<table::DBSERVER> newServer(const QString& serverClass)
{
    const QString c = serverClass.toUpper();
#define VELKARO_NEW(CLASS)                   \
    if (c == QLatin1String(#CLASS))         \
        return std::make_unique<::CLASS>();
    VELKARO_NEW(EADB)
    VELKARO_NEW(BELEGDB)
    VELKARO_NEW(TERMINEADB)
    VELKARO_NEW(AUTOEADB)
    VELKARO_NEW(FINHGDB)
    VELKARO_NEW(FINUGDB)
    VELKARO_NEW(ZINSDB)
    VELKARO_NEW(BANKDB)
    VELKARO_NEW(FSADB)
    VELKARO_NEW(WAEHRUNGDB)
    VELKARO_NEW(HGDB)
    VELKARO_NEW(UGDB)
    VELKARO_NEW(BUDGETDB)
    VELKARO_NEW(BEMERKDB)
    VELKARO_NEW(STEUERHGDB)
    VELKARO_NEW(STEUERUGDB)
    VELKARO_NEW(KFZDB)
    VELKARO_NEW(EMPFANGDB)
    VELKARO_NEW(EMPZUORDDB)
    VELKARO_NEW(AFAOBJ)
    VELKARO_NEW(MEDB)
    VELKARO_NEW(MANDANTDB)
    VELKARO_NEW(NUTZERDB)
    VELKARO_NEW(DBEXPORTBD)
    VELKARO_NEW(DBEXPORTSK)
#undef VELKARO_NEW
    return nullptr;
}

} // namespace data

// Every class but the two export servers: its table's file, index opened.
#define VELKARO_SERVER_INIT(CLASS)                                                                  \
    CLASS::CLASS(std::optional<QString> file, std::optional<bool> share, bool readOnly,              \
                 std::optional<QString> driver)                                                      \
    {                                                                                                \
        Q_UNUSED(driver); /* always DBFCDX */                                                        \
        data::openTableServer(*this, data::tableOfServer(QStringLiteral(#CLASS))->stem, file, share, \
                              readOnly, true);                                                       \
    }

// Each class listed here needs a schema table that names it as its serverClass: the stem is read
// from that entry even when the caller passes a file.
VELKARO_SERVER_INIT(EADB)
VELKARO_SERVER_INIT(BELEGDB)
VELKARO_SERVER_INIT(TERMINEADB)
VELKARO_SERVER_INIT(AUTOEADB)
VELKARO_SERVER_INIT(FINHGDB)
VELKARO_SERVER_INIT(FINUGDB)
VELKARO_SERVER_INIT(ZINSDB)
VELKARO_SERVER_INIT(BANKDB)
VELKARO_SERVER_INIT(FSADB)
VELKARO_SERVER_INIT(WAEHRUNGDB)
VELKARO_SERVER_INIT(HGDB)
VELKARO_SERVER_INIT(UGDB)
VELKARO_SERVER_INIT(BUDGETDB)
VELKARO_SERVER_INIT(BEMERKDB)
VELKARO_SERVER_INIT(STEUERHGDB)
VELKARO_SERVER_INIT(STEUERUGDB)
VELKARO_SERVER_INIT(KFZDB)
VELKARO_SERVER_INIT(EMPFANGDB)
VELKARO_SERVER_INIT(EMPZUORDDB)
VELKARO_SERVER_INIT(AFAOBJ)
VELKARO_SERVER_INIT(MEDB)
VELKARO_SERVER_INIT(MANDANTDB)
VELKARO_SERVER_INIT(NUTZERDB)

#undef VELKARO_SERVER_INIT

DBEXPORTBD::DBEXPORTBD(std::optional<QString> file, std::optional<bool> share, bool readOnly,
                       std::optional<QString> driver)
{
    Q_UNUSED(driver);
    data::openTableServer(*this, QStringLiteral("BuchDat"), file, share, readOnly, false);
}

DBEXPORTSK::DBEXPORTSK(std::optional<QString> file, std::optional<bool> share, bool readOnly,
                       std::optional<QString> driver)
{
    Q_UNUSED(driver);
    // The stem can stay empty because a given file name takes precedence. Without one, newServer
    // still returns an object for this class, but an unopened one.
    if (file)
        data::openTableServer(*this, {}, file, share, readOnly, false);
}
