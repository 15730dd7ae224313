/*
 * Runs a piece of work on a folder, records the writes, syncs and name changes it makes, then
 * builds folders that a power cut could have left at chosen steps and gives each to a check.
 * RecordingDisk lets writes and name changes through to the real disk and notes them in order as
 * Ops. DiskModel, read from the folder before the work starts, replays the Ops and keeps what is
 * synced apart from what is merely written, for bytes and for names. cutDuring replays twice: one
 * model finds the table states between commits, the other is cut and written out as images.
 */
#include "platform/testing/powercut.h"
#include "platform/os/filesync.h"
#include "platform/testing/refusingdisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace powercut {

namespace {

QString absolute(const char* path)
{
    return QFileInfo(QFile::decodeName(path)).absoluteFilePath();
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Little-endian, built from the highest byte down: the bytes 0x2C 0x01 with size 2 give 1, then 1
// * 256 + 44 = 300. The caller must make sure that at + size stays within the bytes.
quint32 le(const QByteArray& b, int at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

bool isTable(const QString& path)
{
    return path.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive);
}

const QByteArray Absent = "absent";

// The disk cutDuring records on while its work runs.
RecordingDisk* recording = nullptr;

} // namespace

// ---- recording ----

ssize_t RecordingDisk::pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    const ssize_t n = DiskIo::pwrite(fd, buffer, size, offset);
    if (n > 0)
        note({Op::Write, openFilePath(fd), {}, offset, QByteArray(static_cast<const char*>(buffer), int(n))});
    return n;
}

ssize_t RecordingDisk::pwritev(int fd, const iovec* parts, int count, off_t offset)
{
    const ssize_t n = DiskIo::pwritev(fd, parts, count, offset);
    QByteArray bytes;
    // Parts are gathered until they cover the n bytes written and then trimmed: parts of 10 and 20
    // bytes with n = 12 give 30, cut to 12. With n = -1 nothing is gathered.
    for (int i = 0; i < count && bytes.size() < n; ++i)
        bytes.append(static_cast<const char*>(parts[i].iov_base), int(parts[i].iov_len));
    if (n > 0)
        note({Op::Write, openFilePath(fd), {}, offset, bytes.left(int(n))});
    return n;
}

int RecordingDisk::ftruncate(int fd, off_t length)
{
    const int r = DiskIo::ftruncate(fd, length);
    if (r == 0)
        note({Op::Truncate, openFilePath(fd), {}, length, {}});
    return r;
}

int RecordingDisk::syncData(int fd)
{
    // The sync is noted but not carried out; the model decides what it makes durable. Reading
    // through /proc/self/fd reaches the same file even if its name has changed since, and leaves
    // the position of fd where it was.
    noteSync(openFilePath(fd), QStringLiteral("/proc/self/fd/%1").arg(fd));
    return 0;
}

int RecordingDisk::syncPath(const char* path, int)
{
    const QString p = absolute(path);
    if (QFileInfo(p).isDir())
        // With the names of the files in it: some may have been made past
        // the recording.
        note({Op::SyncFolder, p, {}, 0, QDir(p).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char('\n')).toUtf8()});
    else
        noteSync(p, p);
    return 0;
}

void RecordingDisk::noteSync(const QString& path, const QString& readFrom)
{
    bool named = false;
    {
        const std::lock_guard guard(m_lock);
        named = m_named.count(path) != 0;
    }
    // Offset -1: the bytes are the whole file, for the model to take up.
    note(named ? Op{Op::SyncFile, path, {}, 0, {}} : Op{Op::SyncFile, path, {}, -1, bytesOf(readFrom)});
}

int RecordingDisk::create(const char* path, int flags, mode_t mode)
{
    const bool existed = ::access(path, F_OK) == 0;
    const int fd = DiskIo::create(path, flags, mode);
    if (fd >= 0 && !existed)
        note({Op::Create, absolute(path), {}, 0, {}});
    return fd;
}

int RecordingDisk::makeTemporary(char* pattern, int flags)
{
    const int fd = DiskIo::makeTemporary(pattern, flags);
    if (fd >= 0)
        note({Op::Create, absolute(pattern), {}, 0, {}});
    return fd;
}

int RecordingDisk::makeFolder(const char* path, mode_t mode)
{
    const int r = DiskIo::makeFolder(path, mode);
    if (r == 0)
        note({Op::MakeFolder, absolute(path), {}, 0, {}});
    return r;
}

int RecordingDisk::rename(const char* from, const char* to)
{
    const int r = DiskIo::rename(from, to);
    if (r == 0)
        note({Op::Rename, absolute(from), absolute(to), 0, {}});
    return r;
}

int RecordingDisk::unlink(const char* path)
{
    const int r = DiskIo::unlink(path);
    if (r == 0)
        note({Op::Unlink, absolute(path), {}, 0, {}});
    return r;
}

void RecordingDisk::note(Op op)
{
    const std::lock_guard guard(m_lock);
    // cutDuring passes m_folder with a trailing slash, so for /t/a/ the path /t/ab/x is left out,
    // while the second test lets in /t/a itself, whose sync counts. After a rename the new name is
    // the known one, for noteSync to find.
    if (op.path.startsWith(m_folder) || op.path + QLatin1Char('/') == m_folder) {
        m_named.insert(op.kind == Op::Rename ? op.to : op.path);
        ops.push_back(std::move(op));
    }
}

// ---- the disk ----

DiskModel::DiskModel(const QString& folder) : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
{
    QDirIterator it(m_folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir()) {
            m_durable.folders.insert(path);
            continue;
        }
        m_durable.files[path] = int(m_files.size());
        m_files.push_back({bytesOf(path), {}, {}});
    }
    m_current = m_durable;
}

// Takes one Op into the model. Writes wait in their file's pending list and name changes in their
// folder's m_entries, both numbered from the one counter m_nextPlace, so that cut can put them in
// one order. m_current takes name changes at once, m_durable on a folder's sync.
void DiskModel::apply(const Op& op)
{
    const auto current = m_current.files.find(op.path);
    switch (op.kind) {
    case Op::Write:
    case Op::Truncate:
        if (current != m_current.files.end()) {
            File& f = m_files[std::size_t(current->second)];
            f.pending.push_back(op);
            f.pendingAt.push_back(m_nextPlace++);
        }
        break;
    case Op::SyncFile:
        if (current == m_current.files.end() && op.offset == -1) {
            // Written past the recording and synced: on the disk, its
            // folder entry not yet.
            Op e{Op::Create, op.path, {}, qint64(m_files.size()), {}};
            m_files.push_back({op.bytes, {}, {}});
            enter(m_current, e);
            m_entries[QFileInfo(op.path).path()].push_back({m_nextPlace++, e});
            break;
        }
        if (current != m_current.files.end()) {
            File& f = m_files[std::size_t(current->second)];
            if (op.offset == -1)
                f.durable = op.bytes; // one written past the recording, whole
            else
                for (const Op& w : f.pending)
                    put(f.durable, w, nullptr);
            f.pending.clear();
            f.pendingAt.clear();
        }
        break;
    case Op::SyncFolder: {
        QString folder = op.path;
        while (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        if (folder.size() > m_folder.size() && !m_current.folders.count(folder)) {
            // Made past the recording: its entry waits for its parent's sync.
            const Op e{Op::MakeFolder, folder, {}, 0, {}};
            enter(m_current, e);
            m_entries[QFileInfo(folder).path()].push_back({m_nextPlace++, e});
        }
        // Files made past the recording: their entries go with this sync,
        // their bytes with their own.
        for (const QByteArray& name : op.bytes.split('\n')) {
            const QString path = folder + QLatin1Char('/') + QString::fromUtf8(name);
            if (name.isEmpty() || m_current.files.count(path))
                continue;
            const Op e{Op::Create, path, {}, qint64(m_files.size()), {}};
            m_files.push_back({});
            enter(m_current, e);
            m_entries[folder].push_back({m_nextPlace++, e});
        }
        // A move between folders stands in both lists under one place number, and m_durableEntries
        // lets it in once. After x moved from a to b, a sync of b, a deletion of b/x and another
        // sync of b, the sync of a must not bring b/x back.
        for (const auto& [at, e] : m_entries[folder])
            if (m_durableEntries.insert(at).second)
                enter(m_durable, e);
        m_entries.erase(folder);
        break;
    }
    case Op::Create:
    case Op::MakeFolder:
    case Op::Rename:
    case Op::Unlink: {
        Op e = op;
        if (op.kind == Op::Create) {
            e.offset = int(m_files.size());
            m_files.push_back({});
        } else if (op.kind == Op::Rename) {
            if (current != m_current.files.end())
                e.offset = current->second;
            else if (m_current.folders.count(op.path))
                e.offset = FolderMoved;
            else
                break;
        }
        enter(m_current, e);
        // A move to another folder is one step of the file system: it is
        // on the disk with either folder's sync, both names at once.
        const std::size_t at = m_nextPlace++;
        const QString into = QFileInfo(op.kind == Op::Rename ? op.to : op.path).path();
        m_entries[into].push_back({at, e});
        if (op.kind == Op::Rename && QFileInfo(op.path).path() != into)
            m_entries[QFileInfo(op.path).path()].push_back({at, e});
        break;
    }
    }
}

// Applies one name change to the current names, the durable ones or the copy a cut builds. Since
// offset carries the file's index in m_files, a rename gives its target the right contents even
// where the source name never arrived, as when a file made in an unsynced folder is moved to a
// synced one.
void DiskModel::enter(Names& names, const Op& e)
{
    switch (e.kind) {
    case Op::Create: names.files[e.path] = int(e.offset); break;
    case Op::MakeFolder: names.folders.insert(e.path); break;
    case Op::Rename:
        if (e.offset == FolderMoved) {
            // Everything below it goes along.
            auto moved = [&](const QString& path) -> std::optional<QString> {
                if (path == e.path)
                    return e.to;
                // The added slash keeps neighbours out: moving /r/a to /r/b turns /r/a/x into
                // /r/b/x and leaves /r/ab alone.
                if (path.startsWith(e.path + QLatin1Char('/')))
                    return e.to + path.mid(e.path.size());
                return std::nullopt;
            };
            std::set<QString> folders;
            for (const QString& f : names.folders)
                folders.insert(moved(f).value_or(f));
            names.folders = std::move(folders);
            std::map<QString, int> files;
            for (const auto& [path, id] : names.files)
                files[moved(path).value_or(path)] = id;
            names.files = std::move(files);
            break;
        }
        names.files.erase(e.path);
        names.files[e.to] = int(e.offset);
        break;
    case Op::Unlink: names.files.erase(e.path); break;
    default: break;
    }
}

// rng is null for a write that is to arrive whole; fate is then 1, so *rng is not reached below. A
// truncation is never split: fate 2 carries it out like fate 1.
void DiskModel::put(QByteArray& bytes, const Op& w, std::mt19937* rng)
{
    // Whole without `rng`, else lost, kept or kept sector by sector.
    const int fate = rng ? int((*rng)() % 3) : 1;
    if (fate == 0)
        return;
    if (w.kind == Op::Truncate) {
        bytes.resize(int(w.offset), '\0');
        return;
    }
    for (qint64 at = w.offset; at < w.offset + w.bytes.size();) {
        // Pieces end at multiples of 512: 600 bytes at offset 500 go as 500-512, 512-1024 and
        // 1024-1100. If a piece is dropped and a later one kept past the end, the resize fills the
        // gap with zeros.
        const qint64 end = std::min<qint64>((at / 512 + 1) * 512, w.offset + w.bytes.size());
        if (fate == 1 || (*rng)() % 2) {
            if (bytes.size() < end)
                bytes.resize(int(end), '\0');
            std::memcpy(bytes.data() + at, w.bytes.constData() + (at - w.offset), std::size_t(end - at));
        }
        at = end;
    }
}

// Starts from the synced names and bytes. AllLost adds nothing, InOrder adds what came before one
// point in time, and Random lets each write fare on its own, so a later one may outlive an earlier
// one. The model stays unchanged, so several cuts can start from one state. `image` has to end
// with a slash, as paths are appended to it directly.
void DiskModel::cut(std::mt19937& rng, const QString& image, Fate fate) const
{
    Names names = m_durable;
    // In order: everything not synced before the place `until` is kept.
    std::size_t until = 0;
    if (fate == Fate::InOrder) {
        std::vector<std::size_t> waiting;
        for (const File& f : m_files)
            waiting.insert(waiting.end(), f.pendingAt.begin(), f.pendingAt.end());
        for (const auto& [folder, entries] : m_entries)
            for (const auto& [at, e] : entries)
                if (!m_durableEntries.count(at))
                    waiting.push_back(at);
        std::sort(waiting.begin(), waiting.end());
        // A move between folders was collected from both lists. With places 4, 7 and 9 waiting, n
        // = 1 sets until to 7 and keeps 4 alone; n = 3 sets it past the last place and keeps them
        // all.
        waiting.erase(std::unique(waiting.begin(), waiting.end()), waiting.end());
        const std::size_t n = rng() % (waiting.size() + 1);
        until = n == waiting.size() ? m_nextPlace : waiting[n];
    }
    // Each folder keeps its entries up to some point; those kept take
    // effect in the order they were made (a file moved to another folder
    // and a new one moved to its name: never the other way round).
    std::map<std::size_t, const Op*> kept;
    for (const auto& [folder, entries] : m_entries) {
        std::size_t n = 0;
        if (fate == Fate::Random && !entries.empty())
            n = rng() % (entries.size() + 1);
        else if (fate == Fate::InOrder)
            while (n < entries.size() && entries[n].first < until)
                ++n;
        for (std::size_t i = 0; i < n; ++i)
            if (!m_durableEntries.count(entries[i].first))
                kept.emplace(entries[i].first, &entries[i].second);
    }
    for (const auto& [at, e] : kept)
        enter(names, *e);
    const QString& root = m_folder;
    // A file or folder is there when every folder above it is.
    auto reachable = [&](const QString& path) {
        for (QString f = QFileInfo(path).path(); f.size() > root.size(); f = QFileInfo(f).path())
            if (!names.folders.count(f))
                return false;
        return true;
    };
    for (const QString& folder : names.folders)
        if (reachable(folder))
            QDir().mkpath(image + folder.mid(root.size() + 1));
    for (const auto& [path, id] : names.files) {
        if (!reachable(path))
            continue;
        const File& f = m_files[std::size_t(id)];
        QByteArray bytes = f.durable;
        for (std::size_t i = 0; i < f.pending.size(); ++i) {
            if (fate == Fate::Random)
                put(bytes, f.pending[i], &rng);
            else if (fate == Fate::InOrder && f.pendingAt[i] < until)
                put(bytes, f.pending[i], nullptr);
        }
        QFile out(image + path.mid(root.size() + 1));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
}

// What the running system sees: the current names with their pending writes applied whole, nothing
// lost as in cut.
std::map<QString, QByteArray> DiskModel::written() const
{
    std::map<QString, QByteArray> out;
    for (const auto& [path, id] : m_current.files) {
        const File& f = m_files[std::size_t(id)];
        QByteArray bytes = f.durable;
        for (const Op& w : f.pending)
            put(bytes, w, nullptr);
        out[path] = bytes;
    }
    return out;
}

// ---- tables ----

QByteArray tableRecords(const QByteArray& dbf)
{
    if (dbf.size() < 32)
        return "no table";
    // Record count, header length and record length, as a dBASE header stores them. The sum is
    // taken in 64 bits so that a damaged count cannot wrap round: 3 records of 50 bytes after a
    // header of 97 need 247 bytes, and a file of 246 is torn. Header bytes are not returned, so
    // changes to them do not show in a comparison.
    const quint32 count = le(dbf, 4, 4), header = le(dbf, 8, 2), length = le(dbf, 10, 2);
    if (length == 0 || qint64(header) + qint64(count) * length > dbf.size())
        return "torn";
    return dbf.mid(int(header), int(count * length));
}

QByteArray tableRecords(const QString& dbfPath)
{
    return QFileInfo::exists(dbfPath) ? tableRecords(bytesOf(dbfPath)) : Absent;
}

// Lets the work remember how far it got: a cut whose step is at least this number comes after
// everything noted before the call. Outside the work it is 0.
std::size_t recordedSteps()
{
    return recording ? recording->ops.size() : 0;
}

// An unknown table is a no. While the work is under way either neighbouring quiet state will do;
// at the last cut the finished state alone is accepted.
bool Cut::holdsBeforeOrAfter(const QString& relative, const QByteArray& records) const
{
    const auto it = tables.find(relative);
    if (it == tables.end())
        return false;
    return records == it->second.second || (!last && records == it->second.first);
}

QStringList leftovers(const QString& folder)
{
    static const QRegularExpression left(QStringLiteral("journal|\\.CDX\\.|\\.DBF\\.neu$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (left.match(it.fileName()).hasMatch())
            out << path.mid(folder.size());
    }
    return out;
}

// Returns the number of recorded steps, or 0 when the work itself failed fatally. The image is
// removed right after `check`, which must not keep paths into it; a fatal failure there ends the
// run.
std::size_t cutDuring(const QString& folder, const QString& images, const std::function<void()>& work, int cuts,
                      int seeds, const std::function<void(const Cut&)>& check, bool everySync)
{
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    DiskModel model(root);
    DiskModel replay = model;
    RecordingDisk disk(root + QLatin1Char('/'));
    os::setDiskIo(&disk);
    recording = &disk;
    work();
    recording = nullptr;
    os::setDiskIo(nullptr);
    if (::testing::Test::HasFatalFailure())
        return 0;
    const std::vector<Op>& ops = disk.ops;
    const std::size_t steps = ops.size();

    // The points where no commit is under way for a table: after a sync,
    // after a journal's retirement (its commit's outcome was synced before
    // it) or after a commit came to rest in it (its new bytes were), and at
    // both ends, while its journal is absent, retired or resting.
    auto quietJournal = [](const QByteArray& bytes) {
        return bytes.startsWith(QByteArray(8, '\0')) || bytes.startsWith("VLKINDEX") || bytes.startsWith("VLKJRUHE");
    };
    auto retirement = [&](const Op& op) {
        return op.kind == Op::Write && op.offset == 0 && op.path.endsWith(QStringLiteral("-journal"))
            && quietJournal(op.bytes);
    };
    std::map<QString, std::vector<std::pair<std::size_t, QByteArray>>> quiet;
    {
        std::set<QString> tables;
        for (const auto& [path, bytes] : replay.written())
            if (isTable(path))
                tables.insert(path.mid(root.size() + 1));
        for (const Op& op : ops)
            if (isTable(op.path) || isTable(op.to))
                tables.insert((isTable(op.to) ? op.to : op.path).mid(root.size() + 1));
        // At the top of each round replay has exactly the first p steps applied, so point p is the
        // state after ops[p - 1]. Points are pushed in rising order, which the lower_bound below
        // needs.
        for (std::size_t p = 0; p <= steps; ++p) {
            if (p == 0 || p == steps || ops[p - 1].kind == Op::SyncFile || ops[p - 1].kind == Op::SyncFolder
                || retirement(ops[p - 1])) {
                const std::map<QString, QByteArray> now = replay.written();
                for (const QString& t : tables) {
                    const auto journal = now.find(root + QLatin1Char('/') + t + QStringLiteral("-journal"));
                    // A journal in use means a commit is half way, so no point is taken. The end
                    // is exempt: each table has a point at `steps`, which is why the search below
                    // finds one.
                    if (p != steps && journal != now.end() && journal->second.size() >= 8
                        && !quietJournal(journal->second))
                        continue;
                    const auto table = now.find(root + QLatin1Char('/') + t);
                    quiet[t].push_back({p, table == now.end() ? Absent : tableRecords(table->second)});
                }
            }
            if (p < steps)
                replay.apply(ops[p]);
        }
    }

    // Rounded down and at least 1: 1000 steps with 300 cuts give a stride of 3, so 334 steps and
    // the last are cut, more than asked for.
    const std::size_t stride = std::max<std::size_t>(1, steps / std::size_t(std::max(cuts, 1)));
    // 0 and 1 choose the fates AllLost and InOrder, the others seed Random. They are taken from
    // the front, so InOrder needs `seeds` of at least 3.
    const unsigned outcomes[] = {0u, 23u, 1u, 97u, 131u, 257u};
    int images_ = 0;
    for (std::size_t step = 0; step <= steps; ++step) {
        const bool last = step == steps;
        // `last` is tested before ops[step] is read, as there is no step at that index. The sync
        // is not applied yet, so what it would make durable can still be lost.
        if (step % stride == 0 || last
            || (everySync && (ops[step].kind == Op::SyncFile || ops[step].kind == Op::SyncFolder))) {
            Cut cut;
            cut.step = step;
            cut.steps = steps;
            cut.last = last;
            for (const auto& [t, points] : quiet) {
                // With points at 0, 12 and 30, a cut at step 20 gets the states of 12 and 30, and
                // a cut at step 12 gets that of 12 twice.
                auto after = std::lower_bound(points.begin(), points.end(), step,
                                              [](const auto& point, std::size_t s) { return point.first < s; });
                // A work that began with a commit under way (a journal left
                // by a stop) has no quiet point before its first one.
                auto before = (after != points.end() && after->first == step) || after == points.begin()
                                  ? after
                                  : std::prev(after);
                cut.tables[t] = {before->second, after->second};
            }
            for (int k = 0; k < std::min(seeds, 6); ++k) {
                cut.seed = outcomes[k];
                // Seeded from seed and step, so a failing image can be made again from the two
                // numbers in the Cut.
                std::mt19937 rng(cut.seed * 7919u + unsigned(step));
                cut.image = images + QStringLiteral("image%1/").arg(images_++);
                QDir().mkpath(cut.image);
                model.cut(rng, cut.image,
                          cut.seed == 0   ? DiskModel::Fate::AllLost
                          : cut.seed == 1 ? DiskModel::Fate::InOrder
                                          : DiskModel::Fate::Random);
                // The image is opened as after a restart: another boot.
                os::setBootId("power cut");
                check(cut);
                os::setBootId({});
                QDir(cut.image).removeRecursively();
                if (::testing::Test::HasFatalFailure())
                    return steps;
            }
        }
        // Applied after the cuts, so a cut at `step` has the steps before it behind it and this
        // one still to come.
        if (!last)
            model.apply(ops[step]);
    }
    return steps;
}

} // namespace powercut
