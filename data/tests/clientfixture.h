#pragma once
// A data root with the two common tables and an INI file without "Version":
// what the program has after its first start, before a client is opened.
#include "data/creators.h"
#include "data/index_neu.h"
#include "data/opendbglobal.h"
#include "data/schema.h"
#include "data/update2835.h"
#include "platform/rt/strings.h"
#include "platform/table/fileops.h"
#include "platform/testing/testenv.h"
#include "framework/globals.h"
#include "framework/inifilespec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QVariantMap>
#include <sys/stat.h>

class ClientTest : public VelkaroTest {
protected:
    void SetUp() override
    {
        VelkaroTest::SetUp();
        CLOSEDBGLOBAL();
        resetGlobals();
        gcDatenPfad = dataRoot;
        gcVersion = QStringLiteral("2.8-3.7.1");
        gcAchtung = QStringLiteral("A C H T U N G");
        ini = std::make_unique<INIFILESPEC>(documents + QStringLiteral("Drumel/Velkaro.INI"));
        QDir().mkpath(documents + QStringLiteral("Drumel"));
        goIniDatei = ini.get();
        ASSERT_TRUE(MANDANTDB_NEU());
        ASSERT_TRUE(NUTZERDB_NEU());
        dialogs.clear();
    }
    void TearDown() override
    {
        CLOSEDBGLOBAL();
        data::globalOpenedHook = {};
        data::indexDialogHook = {};
        data::migrationRename = [](const QString& f, const QString& t) { return table::renameFile(f, t); };
        goIniDatei = nullptr;
        resetGlobals();
        VelkaroTest::TearDown();
    }

    void open(const QString& code)
    {
        CLOSEDBGLOBAL();
        gcMandant = code;
        OPENDBGLOBAL();
    }
    // User `nutzerNr` signed in with every right.
    static void signIn(const QString& nutzerNr)
    {
        gcNutzerNr = nutzerNr;
        gcErlaubnis = QStringLiteral("111111");
    }
    QString clientFile(const QString& code, const QString& name) const
    {
        return dataRoot + QStringLiteral("Mandant_") + code + QStringLiteral("/") + code + name;
    }
    // Damages `file`: `bytes` written over it at `at`.
    static void overwrite(const QString& file, qint64 at, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << file.toStdString();
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Appends one row through `server` and commits it.
    static void addRow(table::DBSERVER& server, const QVariantMap& values)
    {
        ASSERT_TRUE(server.APPEND()) << server.lastError().toStdString();
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_TRUE(server.FIELDPUT(it.key(), it.value())) << it.key().toStdString();
        server.COMMIT();
    }
    // Every field of every record by position, in record order.
    static QList<QVariantList> fieldValues(table::DBSERVER& server)
    {
        QList<QVariantList> out;
        for (quint32 r = 1; r <= server.LASTREC(); ++r) {
            server.GOTO(r);
            QVariantList row;
            for (int i = 1; i <= server.FCOUNT(); ++i)
                row << server.FIELDGET(i);
            out << row;
        }
        return out;
    }
    // Live rows as "field|field|..." in record order: logicals as T or F,
    // numbers as written (with `decimals` places when given), dates as
    // YYYYMMDD, texts trimmed.
    static QStringList liveRows(table::DBSERVER& s, const QStringList& fields, int decimals = -1)
    {
        QStringList out;
        s.SETORDER(0);
        for (s.GOTOP(); !s.EoF(); s.SKIP()) {
            QStringList r;
            for (const QString& f : fields) {
                const QVariant v = s.FIELDGET(f);
                r << (v.typeId() == QMetaType::Bool     ? QString(v.toBool() ? "T" : "F")
                      : v.typeId() == QMetaType::Double ? (decimals < 0 ? QString::number(v.toDouble())
                                                                        : QString::number(v.toDouble(), 'f', decimals))
                      : v.typeId() == QMetaType::QDate  ? v.toDate().toString("yyyyMMdd")
                                                        : rt::Trim(v.toString()));
            }
            out << r.join('|');
        }
        return out;
    }
    static QString text(table::DBSERVER& s, const char* field)
    {
        return rt::Trim(s.FIELDGET(QString::fromLatin1(field)).toString());
    }
    // Inode and modification time, to see that a file was left alone.
    static std::pair<quint64, qint64> stamp(const QString& file)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            return {0, 0};
        return {quint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }

    // Stamps of the 22 index files of client `code`.
    QMap<QString, std::pair<quint64, qint64>> indexStamps(const QString& code) const
    {
        QMap<QString, std::pair<quint64, qint64>> out;
        for (const data::TableDef* t : data::indexedTables()) {
            const QString file = t->folder == data::FolderKind::Client
                                     ? clientFile(code, t->stem + QStringLiteral(".CDX"))
                                     : dataRoot + t->stem + QStringLiteral(".CDX");
            out[t->stem] = stamp(file);
        }
        return out;
    }
    static QStringList changed(const QMap<QString, std::pair<quint64, qint64>>& before,
                               const QMap<QString, std::pair<quint64, qint64>>& after)
    {
        QStringList out;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (before.value(it.key()) != it.value())
                out << it.key();
        return out;
    }

    std::unique_ptr<INIFILESPEC> ini;
};
