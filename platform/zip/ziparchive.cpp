#include "platform/zip/ziparchive.h"

#include "platform/os/diskio.h"
#include "platform/os/filesync.h"
#include "platform/os/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

namespace ziparc {

namespace {

qint64 g_freeOverride = -1;

// Beside the client's files while a restore replaces them: its first line
// names the staging folder, each further one a staged file and the live
// name it goes to. Synced before the first live file moves, so that a stop
// in the middle is finished at the next open, never left half old, half new.
const QString RestoreMarker = QStringLiteral(".ruecksicherung");
const QString StagingPrefix = QStringLiteral(".ruecksicherung-");

int renameFile(const QString& from, const QString& to)
{
    return os::diskIo().rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

// A folder's absolute path with its "/".
QString slashed(const QString& folder)
{
    return QDir(folder).absolutePath() + QLatin1Char('/');
}

// Each folder's entries on the disk; false when any sync is refused.
bool syncFolders(const QSet<QString>& folders)
{
    bool synced = true;
    for (const QString& f : folders)
        synced = os::syncFolder(f) && synced;
    return synced;
}

// A name below a folder: no empty part, no "." or "..".
bool relativeName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::all_of(parts.begin(), parts.end(), [](const QString& p) {
        return !p.isEmpty() && p != QLatin1String(".") && p != QLatin1String("..");
    });
}

bool writeMarker(const QString& target, const QString& stagingName, const QStringList& moves)
{
    const QString part = target + RestoreMarker + QStringLiteral(".neu");
    const int fd = os::diskIo().create(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray text = (QStringList{stagingName} + moves).join(QLatin1Char('\n')).toUtf8() + '\n';
    const bool written = os::pwriteAll(fd, text.constData(), size_t(text.size()), 0) && os::syncData(fd);
    ::close(fd);
    return written && renameFile(part, target + RestoreMarker) == 0 && os::syncFolder(target);
}

// The marker gone once the names it lists are on the disk.
bool dropMarker(const QString& target)
{
    return os::syncFolder(target)
        && (os::diskIo().unlink(QFile::encodeName(target + RestoreMarker).constData()) == 0 || errno == ENOENT)
        && os::syncFolder(target);
}

QString describe(zip_error_t* err)
{
    return QString::fromUtf8(zip_error_strerror(err));
}

QString damagedMessage(const QString& archive)
{
    return QStringLiteral("Die Datei %1\r\nist kein gültiges ZIP-Archiv oder beschädigt!").arg(archive);
}

struct ZipHandle {
    zip_t* za = nullptr;
    ~ZipHandle()
    {
        if (za)
            zip_discard(za);
    }
};

zip_t* openForReading(const QString& archive, QString* error)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za && error) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        *error = damagedMessage(archive);
        zip_error_fini(&err);
    }
    return za;
}

QString storedName(zip_t* za, zip_uint64_t i)
{
    const char* n = zip_get_name(za, i, ZIP_FL_ENC_GUESS);
    return n ? QString::fromUtf8(n) : QString();
}

// Unix file-type bits of an entry, 0 when the entry carries none.
unsigned unixType(zip_t* za, zip_uint64_t i)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(za, i, 0, &opsys, &attr) != 0 || opsys != ZIP_OPSYS_UNIX)
        return 0;
    return (attr >> 16) & 0170000u;
}

} // namespace

void setFreeSpaceOverride(qint64 bytes) { g_freeOverride = bytes; }

QString entryFileName(const QString& stored)
{
    QString n = stored;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.mid(n.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<std::vector<Entry>> listEntries(const QString& archive, QString* error)
{
    ZipHandle h;
    h.za = openForReading(archive, error);
    if (!h.za)
        return std::nullopt;
    std::vector<Entry> out;
    const zip_int64_t n = zip_get_num_entries(h.za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(h.za, zip_uint64_t(i), 0, &st) != 0) {
            if (error)
                *error = damagedMessage(archive);
            return std::nullopt;
        }
        Entry e;
        e.name = storedName(h.za, zip_uint64_t(i));
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        e.isDirectory = e.name.endsWith(QLatin1Char('/')) || e.name.endsWith(QLatin1Char('\\'));
        out.push_back(e);
    }
    return out;
}

bool writeArchive(const QString& archive, const std::vector<FileToAdd>& files, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Die Datei %1\r\nkonnte nicht geschrieben werden!\r\n%2").arg(archive, why);
        return false;
    };
    // Read every file first: a file that cannot be read fails before anything is written.
    std::vector<QByteArray> contents;
    for (const auto& f : files) {
        QFile in(f.sourcePath);
        if (!in.open(QIODevice::ReadOnly))
            return fail(f.sourcePath);
        contents.push_back(in.readAll());
        // A read cut short by the disk would be archived as if whole.
        if (in.error() != QFileDevice::NoError)
            return fail(f.sourcePath + QStringLiteral(": ") + in.errorString());
    }
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!mem)
        return fail(describe(&err));
    zip_source_keep(mem);
    zip_t* za = zip_open_from_source(mem, ZIP_TRUNCATE, &err);
    if (!za) {
        zip_source_free(mem);
        return fail(describe(&err));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        zip_source_t* src = zip_source_buffer(za, contents[i].constData(), zip_uint64_t(contents[i].size()), 0);
        const QByteArray name = files[i].entryName.toUtf8();
        zip_int64_t idx = src ? zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            if (src)
                zip_source_free(src);
            QString why = QString::fromUtf8(zip_strerror(za));
            zip_discard(za);
            zip_source_free(mem);
            return fail(why);
        }
        // 1 January 1980 00:00 and plain file attributes: no trace of the disk's times or modes
        zip_file_set_dostime(za, zip_uint64_t(idx), 0, (0 << 9) | (1 << 5) | 1, 0);
        zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, 0100644u << 16);
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(za) != 0) {
        QString why = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        zip_source_free(mem);
        return fail(why);
    }
    // the buffer source now holds the archive's bytes
    QByteArray bytes;
    if (zip_source_open(mem) == 0) {
        char buf[65536];
        zip_int64_t got;
        while ((got = zip_source_read(mem, buf, sizeof buf)) > 0)
            bytes.append(buf, qsizetype(got));
        zip_source_close(mem);
    }
    zip_source_free(mem);
    if (bytes.isEmpty() && !files.empty())
        return fail(QStringLiteral("leeres Archiv"));
    // Reported written only once it and its name are on the disk.
    QString why;
    if (!os::replaceFileSynced(archive, 0666, os::asContents(bytes), &why))
        return fail(why);
    return true;
}

ExtractResult extractSafely(const QString& archive, const QString& targetFolder,
                            const QStringList& allowedNames, const Progress& progress, qint64 maxRatio,
                            const Validate& validate, const Removals& removals)
{
    ExtractResult r;
    ZipHandle h;
    h.za = openForReading(archive, &r.error);
    if (!h.za)
        return r;

    const QString bad = damagedMessage(archive);
    struct Planned {
        zip_uint64_t index;
        QString name; // spelling of allowedNames
        qint64 size;
    };
    std::vector<Planned> plan;
    QStringList seen;
    qint64 total = 0;
    const zip_int64_t n = zip_get_num_entries(h.za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(h.za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            r.error = bad;
            return r;
        }
        const QString stored = storedName(h.za, zip_uint64_t(i));
        const unsigned type = unixType(h.za, zip_uint64_t(i));
        const bool dirName = stored.endsWith(QLatin1Char('/')) || stored.endsWith(QLatin1Char('\\'));
        if ((dirName || type == 0040000u) && st.size == 0)
            continue; // a folder entry writes nothing
        const QString file = entryFileName(stored);
        qsizetype match = -1;
        for (qsizetype k = 0; k < allowedNames.size() && match < 0; ++k)
            if (allowedNames[k].compare(file, Qt::CaseInsensitive) == 0)
                match = k;
        const bool regular = type == 0 || type == 0100000u;
        if (file.isEmpty() || match < 0 || !regular || dirName) {
            r.error = QStringLiteral("Die Datei %1\r\nenthält den unzulässigen Eintrag \"%2\".\r\nEs wurde nichts zurückgesichert!")
                          .arg(archive, stored);
            return r;
        }
        if (seen.contains(file, Qt::CaseInsensitive)) {
            r.error = QStringLiteral("Die Datei %1\r\nenthält die Datei %2 mehrfach.\r\nEs wurde nichts zurückgesichert!")
                          .arg(archive, file);
            return r;
        }
        if (st.valid & ZIP_STAT_ENCRYPTION_METHOD && st.encryption_method != ZIP_EM_NONE) {
            r.error = bad;
            return r;
        }
        seen << file;
        total += qint64(st.size);
        plan.push_back({zip_uint64_t(i), allowedNames[match], qint64(st.size)});
    }

    const qint64 archiveSize = QFileInfo(archive).size();
    if (total > maxRatio * qMax<qint64>(archiveSize, 1)) {
        r.error = QStringLiteral("Die Datei %1\r\nwürde ungewöhnlich groß entpackt und wird nicht zurückgesichert!").arg(archive);
        return r;
    }
    const qint64 freeBytes = g_freeOverride >= 0 ? g_freeOverride : QStorageInfo(targetFolder).bytesAvailable();
    if (total > freeBytes) {
        r.error = QStringLiteral("Für die Rücksicherung der Datei %1\r\nist nicht genug Platz auf dem Datenträger frei!").arg(archive);
        return r;
    }

    const std::optional<QString> staging = makeStaging(targetFolder);
    if (!staging) {
        r.error = QStringLiteral("Im Ordner %1\r\nkann nicht geschrieben werden!").arg(targetFolder);
        return r;
    }
    const QString stage = slashed(targetFolder) + *staging + QLatin1Char('/');
    // Gone however the extraction ends; after a stop, the next finishing removes it.
    const auto removeStage = qScopeGuard([&] { QDir(stage).removeRecursively(); });

    int k = 0;
    for (const auto& p : plan) {
        ++k;
        if (progress)
            progress(k, int(plan.size()), p.name);
        zip_file_t* zf = zip_fopen_index(h.za, p.index, 0);
        if (!zf) {
            r.error = bad;
            return r;
        }
        QFile out(stage + p.name);
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(zf);
            r.error = QStringLiteral("Im Ordner %1\r\nkann nicht geschrieben werden!").arg(targetFolder);
            return r;
        }
        char buf[65536];
        qint64 written = 0;
        zip_int64_t got;
        bool ok = true;
        while ((got = zip_fread(zf, buf, sizeof buf)) > 0) {
            written += got;
            if (written > p.size || out.write(buf, got) != got) {
                ok = false;
                break;
            }
        }
        // libzip checks the CRC at the entry's end and answers -1 on a mismatch
        if (got < 0 || written != p.size)
            ok = false;
        zip_fclose(zf);
        out.close();
        if (!ok || out.error() != QFileDevice::NoError) {
            r.error = bad;
            return r;
        }
    }

    if (validate) {
        for (const auto& p : plan) {
            const QString why = validate(stage + p.name, p.name);
            if (!why.isEmpty()) {
                r.error = why;
                return r;
            }
        }
    }

    std::vector<Replacement> moves;
    QStringList unpacked;
    for (const auto& p : plan) {
        moves.push_back({p.name, p.name});
        unpacked << p.name;
    }
    if (!os::syncTree(stage)) {
        r.error = QStringLiteral("Im Ordner %1\r\nkann nicht geschrieben werden!").arg(targetFolder);
        return r;
    }
    // Taken away in the marker's step: a stop right after it cannot leave
    // what belonged to a replaced file beside the new one.
    const ReplaceResult done = replaceStaged(targetFolder, *staging, moves, removals ? removals(unpacked) : QStringList());
    if (!done.ok) {
        r.error = done.failed.isEmpty()
                      ? QStringLiteral("Im Ordner %1\r\nkann nicht geschrieben werden!").arg(targetFolder)
                      : QStringLiteral("Im Ordner %1\r\nkönnen die Dateien nicht ersetzt werden!").arg(targetFolder);
        return r;
    }
    r.replaced = done.replaced;
    r.ok = true;
    return r;
}

std::optional<QString> makeStaging(const QString& folder)
{
    const QString target = slashed(folder);
    for (int tries = 0; tries < 16; ++tries) {
        const QString name = StagingPrefix + QString::number(QRandomGenerator::global()->generate(), 36);
        if (os::diskIo().makeFolder(QFile::encodeName(target + name).constData(), 0700) == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    return std::nullopt;
}

ReplaceResult replaceStaged(const QString& folder, const QString& staging, const std::vector<Replacement>& moves,
                            const QStringList& remove)
{
    ReplaceResult r;
    const QString target = slashed(folder);
    const QString stage = target + staging + QLatin1Char('/');
    // An existing file of another letter case is the one replaced.
    auto liveName = [&](const QString& name) {
        const QString resolved = os::resolve(target + name);
        return resolved.startsWith(target) ? resolved.mid(target.size()) : name;
    };
    QStringList lines, lives;
    for (const Replacement& m : moves) {
        lives << liveName(m.live);
        lines << m.staged + QLatin1Char('\t') + lives.last();
    }
    QStringList gone;
    for (const QString& name : remove) {
        const QString live = liveName(name);
        if (lives.contains(live, Qt::CaseInsensitive) || gone.contains(live, Qt::CaseInsensitive))
            continue; // replaced, or named twice
        gone << live;
        lines << QLatin1Char('\t') + live;
    }
    // The marker that finishes the moves after a stop, on the disk before
    // the first live name changes.
    if (!writeMarker(target, staging, lines))
        return r;
    // The old files aside into the staging folder, the new ones in; should a
    // move fail, all back as before.
    std::vector<std::pair<QString, QString>> movedAside; // live -> aside
    std::vector<std::pair<QString, QString>> movedIn;    // live -> staged
    QStringList createdFolders;
    auto aside = [&](const QString& live) {
        if (!QFileInfo::exists(target + live))
            return true;
        const QString to = stage + QStringLiteral(".alt-") + QString::number(movedAside.size());
        if (renameFile(target + live, to) != 0)
            return false;
        movedAside.push_back({target + live, to});
        return true;
    };
    for (std::size_t k = 0; k < moves.size() && r.failed.isEmpty(); ++k) {
        const QString& live = lives[qsizetype(k)];
        const QString parent = QFileInfo(target + live).path();
        if (!QFileInfo(parent).isDir()) {
            if (!QDir().mkpath(parent))
                r.failed = live;
            else
                createdFolders << parent;
        }
        if (r.failed.isEmpty() && !aside(live))
            r.failed = live;
        if (r.failed.isEmpty()) {
            if (renameFile(stage + moves[k].staged, target + live) != 0)
                r.failed = live;
            else
                movedIn.push_back({target + live, stage + moves[k].staged});
        }
    }
    for (const QString& live : gone)
        if (r.failed.isEmpty() && !aside(live))
            r.failed = live;
    if (!r.failed.isEmpty()) {
        // The new files back to the staging folder, so that a stop in
        // between still finds each one for the marker's moves.
        for (const auto& [live, staged] : movedIn)
            renameFile(live, staged);
        for (const auto& [live, old] : movedAside)
            renameFile(old, live);
        for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it)
            QDir().rmdir(*it);
        dropMarker(target); // the old files back in place: nothing to finish
        return r;
    }
    // The new names, and the names taken away, on the disk before the
    // marker goes (the marker's own folder is synced by its removal), as
    // the finishing syncs them. Every file is in place now: a marker that
    // stays is done with by the next finishing.
    QSet<QString> folders;
    for (const auto& [live, staged] : movedIn)
        folders.insert(QFileInfo(live).path());
    for (const auto& [live, old] : movedAside)
        folders.insert(QFileInfo(live).path());
    // A refused sync keeps the marker: a power cut is then finished to the
    // new files, never left half old. Not done while the marker stays.
    if (!syncFolders(folders) || !dropMarker(target))
        return r;
    r.replaced = lives;
    r.ok = true;
    return r;
}

bool finishInterruptedRestore(const QString& folder, const Settle& settle, QString* error)
{
    const QString target = slashed(folder);
    QFile marker(target + RestoreMarker);
    if (!marker.exists()) {
        // No restore was under way: a staging folder left is of one that
        // stopped before it touched a live file, or after it was done.
        // Looked for at every open of a client: one plain scan of the folder.
        for (const QString& left : os::folderEntries(target))
            if (left.startsWith(StagingPrefix, Qt::CaseInsensitive) && QFileInfo(target + left).isDir())
                QDir(target + left).removeRecursively();
        QFile::remove(target + RestoreMarker + QStringLiteral(".neu"));
        return true;
    }
    if (!marker.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(target + RestoreMarker);
        return false;
    }
    const QStringList lines = QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    marker.close();
    auto damaged = [&] {
        if (error)
            *error = QStringLiteral("Die Datei %1 ist beschädigt.").arg(target + RestoreMarker);
        return false;
    };
    const QString staging = lines.isEmpty() ? QString() : lines.first();
    if (!staging.startsWith(StagingPrefix) || staging.contains(QLatin1Char('/')))
        return damaged();
    // Every file was unpacked and synced before the marker: each one still
    // staged goes in now (the old one, if moved aside, stays behind).
    QStringList replaced;
    QSet<QString> folders;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList pair = lines[i].split(QLatin1Char('\t'));
        if (pair.size() != 2 || (!pair[0].isEmpty() && !relativeName(pair[0])) || !relativeName(pair[1]))
            return damaged();
        const QString live = target + pair[1];
        if (pair[0].isEmpty()) {
            // A file the work takes away.
            if (QFileInfo::exists(live) && os::diskIo().unlink(QFile::encodeName(live).constData()) != 0) {
                if (error)
                    *error = QStringLiteral("Die Datei %1 kann nicht entfernt werden.").arg(live);
                return false;
            }
            folders.insert(QFileInfo(live).path());
            continue;
        }
        const QString staged = target + staging + QLatin1Char('/') + pair[0];
        if (QFileInfo::exists(staged)
            && (!QDir().mkpath(QFileInfo(live).path()) || renameFile(staged, live) != 0)) {
            if (error)
                *error = QStringLiteral("Die Datei %1 kann nicht an ihren Platz gebracht werden.").arg(staged);
            return false;
        }
        replaced << pair[1];
        folders.insert(QFileInfo(live).path());
    }
    if (settle)
        settle(target, replaced);
    folders.insert(QDir::cleanPath(target));
    if (!syncFolders(folders)) {
        if (error)
            *error = QStringLiteral("Im Ordner %1\r\nkann nicht geschrieben werden!").arg(folder);
        return false;
    }
    QDir(target + staging).removeRecursively();
    if (dropMarker(target))
        return true;
    if (error)
        *error = QStringLiteral("Im Ordner %1\r\nkann nicht geschrieben werden!").arg(folder);
    return false;
}

QStringList restoreLeftovers(const QString& folder)
{
    QStringList out;
    for (const QString& name : os::folderEntries(slashed(folder)))
        if (name.startsWith(RestoreMarker, Qt::CaseInsensitive))
            out << name;
    std::stable_partition(out.begin(), out.end(), [](const QString& n) { return n == RestoreMarker; });
    return out;
}

std::optional<QString> keepCopies(const QString& folder, const QStringList& names, QString* error)
{
    const QString target = slashed(folder);
    auto fail = [&] {
        if (error)
            *error = QStringLiteral("Im Ordner %1\r\nkann nicht geschrieben werden!").arg(folder);
        return std::nullopt;
    };
    const std::optional<QString> made = makeStaging(folder);
    if (!made)
        return fail();
    const QString staging = *made;
    QStringList moves;
    bool ok = true;
    for (const QString& name : names) {
        ok = ok && os::copyToNewFileSynced(target + name, target + staging + QLatin1Char('/') + name, 0600);
        moves << name + QLatin1Char('\t') + name;
    }
    if (ok && os::syncFolder(target + staging) && writeMarker(target, staging, moves))
        return staging;
    QDir(target + staging).removeRecursively();
    return fail();
}

bool dropCopies(const QString& folder, const QString& kept)
{
    const QString target = slashed(folder);
    if (!dropMarker(target))
        return false;
    QDir(target + kept).removeRecursively(); // one left is removed at the next open
    return true;
}

} // namespace ziparc
