// Power cuts in the middle of a commit. A recording disk stands under the
// table layer while a commit runs; afterwards, for each step of it and
// several outcomes, an image of what the disk may hold after the power
// went is built: every write since its file's last sync lost, kept, or kept
// in part (512-byte sectors), folder entries since the folder's last sync
// lost from some point on. The image is opened as a program started after
// the cut opens it, and must hold each table exactly as before or after
// the commit under way, its index in step or rebuilt with a word, and no
// journal or temporary file once closed.
#include "platform/os/diskio.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"
#include "platform/testing/testenv.h"
#include "tabletestdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <unistd.h>

using namespace table;
using namespace tabletest;

namespace {

// What changed on the disk, in order.
struct Op {
    enum Kind { Write, Truncate, SyncFile, SyncFolder, Create, Rename, Unlink } kind;
    QString path, to;
    qint64 offset = 0;
    QByteArray bytes;
};

class RecordingDisk : public os::DiskIo {
public:
    explicit RecordingDisk(const QString& folder) : m_folder(folder) {}
    std::vector<Op> ops;

    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override
    {
        const ssize_t n = DiskIo::pwrite(fd, buffer, size, offset);
        if (n > 0)
            note({Op::Write, pathOf(fd), {}, offset, QByteArray(static_cast<const char*>(buffer), int(n))});
        return n;
    }
    ssize_t pwritev(int fd, const iovec* parts, int count, off_t offset) override
    {
        const ssize_t n = DiskIo::pwritev(fd, parts, count, offset);
        QByteArray bytes;
        for (int i = 0; i < count && bytes.size() < n; ++i)
            bytes.append(static_cast<const char*>(parts[i].iov_base), int(parts[i].iov_len));
        if (n > 0)
            note({Op::Write, pathOf(fd), {}, offset, bytes.left(int(n))});
        return n;
    }
    int ftruncate(int fd, off_t length) override
    {
        const int r = DiskIo::ftruncate(fd, length);
        if (r == 0)
            note({Op::Truncate, pathOf(fd), {}, length, {}});
        return r;
    }
    // The syncs are only noted: the image is built from the notes.
    int syncData(int fd) override
    {
        note({Op::SyncFile, pathOf(fd), {}, 0, {}});
        return 0;
    }
    int syncPath(const char* path, int) override
    {
        const QString p = QFileInfo(QFile::decodeName(path)).absoluteFilePath();
        note({QFileInfo(p).isDir() ? Op::SyncFolder : Op::SyncFile, p, {}, 0, {}});
        return 0;
    }
    int create(const char* path, int flags, mode_t mode) override
    {
        const bool existed = ::access(path, F_OK) == 0;
        const int fd = DiskIo::create(path, flags, mode);
        if (fd >= 0 && !existed)
            note({Op::Create, absolute(path), {}, 0, {}});
        return fd;
    }
    int makeTemporary(char* pattern, int flags) override
    {
        const int fd = DiskIo::makeTemporary(pattern, flags);
        if (fd >= 0)
            note({Op::Create, absolute(pattern), {}, 0, {}});
        return fd;
    }
    int rename(const char* from, const char* to) override
    {
        const int r = DiskIo::rename(from, to);
        if (r == 0)
            note({Op::Rename, absolute(from), absolute(to), 0, {}});
        return r;
    }
    int unlink(const char* path) override
    {
        const int r = DiskIo::unlink(path);
        if (r == 0)
            note({Op::Unlink, absolute(path), {}, 0, {}});
        return r;
    }

private:
    static QString absolute(const char* path) { return QFileInfo(QFile::decodeName(path)).absoluteFilePath(); }
    static QString pathOf(int fd)
    {
        char link[1024] = {};
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(proc.constData(), link, sizeof link - 1);
        return n > 0 ? QFile::decodeName(QByteArray(link, int(n))) : QString();
    }
    // Syncs and index pages may come from several threads.
    void note(Op op)
    {
        const std::lock_guard guard(m_lock);
        if (op.path.startsWith(m_folder) || op.path + QLatin1Char('/') == m_folder)
            ops.push_back(std::move(op));
    }
    QString m_folder;
    std::mutex m_lock;
};

// The disk as the recorded steps left it: what is synced and what waits.
class DiskModel {
public:
    // The files of `folder` before the first step, all on the disk.
    explicit DiskModel(const QString& folder) : m_folder(folder)
    {
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            const int id = int(m_files.size());
            m_files.push_back({fileBytes(folder + name), {}});
            m_durable[folder + name] = id;
            m_current[folder + name] = id;
        }
    }

    void apply(const Op& op)
    {
        switch (op.kind) {
        case Op::Write:
        case Op::Truncate:
            if (m_current.count(op.path))
                m_files[std::size_t(m_current[op.path])].pending.push_back(op);
            break;
        case Op::SyncFile:
            if (m_current.count(op.path)) {
                File& f = m_files[std::size_t(m_current[op.path])];
                for (const Op& w : f.pending)
                    put(f.durable, w, nullptr);
                f.pending.clear();
            }
            break;
        case Op::SyncFolder:
            if (op.path + QLatin1Char('/') == m_folder) {
                for (const Op& e : m_entries)
                    enter(m_durable, e);
                m_entries.clear();
            }
            break;
        case Op::Create:
            m_current[op.path] = int(m_files.size());
            m_files.push_back({});
            m_entries.push_back(op);
            m_entries.back().offset = m_current[op.path];
            break;
        case Op::Rename:
            if (m_current.count(op.path)) {
                m_current[op.to] = m_current[op.path];
                m_current.erase(op.path);
                m_entries.push_back(op);
                m_entries.back().offset = m_current[op.to];
            }
            break;
        case Op::Unlink:
            m_current.erase(op.path);
            m_entries.push_back(op);
            break;
        }
    }

    // Writes into `image` (an empty folder) what the disk may hold after
    // the power went now.
    void cut(std::mt19937& rng, const QString& image) const
    {
        std::map<QString, int> names = m_durable;
        const std::size_t kept = m_entries.empty() ? 0 : rng() % (m_entries.size() + 1);
        for (std::size_t i = 0; i < kept; ++i)
            enter(names, m_entries[i]);
        for (const auto& [path, id] : names) {
            const File& f = m_files[std::size_t(id)];
            QByteArray bytes = f.durable;
            for (const Op& w : f.pending)
                put(bytes, w, &rng);
            QFile out(image + QFileInfo(path).fileName());
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
        }
    }

private:
    struct File {
        QByteArray durable;
        std::vector<Op> pending;
    };
    static void enter(std::map<QString, int>& names, const Op& e)
    {
        if (e.kind == Op::Create)
            names[e.path] = int(e.offset);
        else if (e.kind == Op::Rename) {
            names.erase(e.path);
            names[e.to] = int(e.offset);
        } else if (e.kind == Op::Unlink)
            names.erase(e.path);
    }
    // A write or cut onto `bytes`: whole without `rng`, else lost, kept or
    // kept sector by sector.
    static void put(QByteArray& bytes, const Op& w, std::mt19937* rng)
    {
        const int fate = rng ? int((*rng)() % 3) : 1;
        if (fate == 0)
            return;
        if (w.kind == Op::Truncate) {
            bytes.resize(int(w.offset), '\0');
            return;
        }
        for (qint64 at = w.offset; at < w.offset + w.bytes.size();) {
            const qint64 end = std::min<qint64>((at / 512 + 1) * 512, w.offset + w.bytes.size());
            if (fate == 1 || (*rng)() % 2) {
                if (bytes.size() < end)
                    bytes.resize(int(end), '\0');
                std::memcpy(bytes.data() + at, w.bytes.constData() + (at - w.offset), std::size_t(end - at));
            }
            at = end;
        }
    }
    QString m_folder;
    std::vector<File> m_files;
    std::map<QString, int> m_durable, m_current;
    std::vector<Op> m_entries; // since the folder's last sync; offset: the file's id
};

constexpr int Tags = 3;

class PowerCutTest : public VelkaroTest {
protected:
    void TearDown() override
    {
        os::setDiskIo(nullptr);
        VelkaroTest::TearDown();
    }

    // The records of a table file, in order.
    static QByteArray recordsOf(const QString& dbf)
    {
        DbfFile f;
        if (!f.open(dbf, false, false, nullptr))
            return "unreadable";
        QByteArray all(int(f.recordCount()) * f.recordLength(), '\0');
        if (f.recordCount() > 0 && !f.readRecords(1, f.recordCount(), all.data()))
            return "unreadable";
        return all;
    }

    QString makeBookings(const QString& folder, int records)
    {
        QDir().mkpath(folder);
        const QString file = folder + "BUCH";
        EXPECT_TRUE(DBCREATE(file, bookingFields()));
        DBSERVER db(file);
        for (int n = 1; n <= records; ++n) {
            EXPECT_TRUE(db.APPEND());
            putBooking(db, n);
        }
        EXPECT_TRUE(db.COMMIT());
        for (int i = 0; i < Tags; ++i)
            EXPECT_TRUE(db.CREATEORDER(QString::fromLatin1(bookingTags[i].first), file,
                                       QString::fromLatin1(bookingTags[i].second)));
        return file;
    }

    static void putBooking(DBSERVER& db, int n)
    {
        EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2020, 1, 1).addDays((n * 37) % 900)));
        EXPECT_TRUE(db.FIELDPUT("BA", n % 3 ? "A" : "E"));
        EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("Buchung %1").arg(n)));
        EXPECT_TRUE(db.FIELDPUT("Betrag", QVariant::fromValue(Money::fromCents(n * 125))));
    }

    // Runs `work` (which commits once) on a bookings table of `records`,
    // then cuts the power at `cuts` steps of it (every step when there
    // are fewer), `seeds` outcomes each, and checks every image.
    void cutDuring(const char* what, int records, const std::function<void(DBSERVER&, const QString&)>& work,
                   int cuts = 1000,
                   int seeds = 4)
    {
        const QString folder = root + "live/";
        const QString file = makeBookings(folder, records);
        const QByteArray before = recordsOf(file + ".DBF");
        DiskModel model(folder);
        RecordingDisk disk(folder);
        os::setDiskIo(&disk);
        {
            DBSERVER db(file);
            ASSERT_TRUE(db.SETINDEX(file));
            work(db, file);
            ASSERT_TRUE(db.COMMIT()) << qPrintable(db.lastError());
        }
        os::setDiskIo(nullptr);
        const QByteArray after = recordsOf(file + ".DBF");
        ASSERT_NE(before, after) << what;
        const std::size_t steps = disk.ops.size();
        ASSERT_GT(steps, 0u);
        const std::size_t stride = std::max<std::size_t>(1, steps / std::size_t(cuts));
        const unsigned outcomes[] = {11u, 23u, 47u, 97u, 131u, 257u};
        int images = 0, rebuilt = 0, afterState = 0;
        for (std::size_t step = 0; step <= steps; ++step) {
            const bool last = step == steps;
            if (step % stride == 0 || last || disk.ops[step].kind == Op::SyncFile
                || disk.ops[step].kind == Op::SyncFolder) {
                for (const unsigned seed : {11u, 23u, 47u, 97u, 131u, 257u}) {
                    if (seed > outcomes[std::size_t(seeds - 1)])
                        break;
                    std::mt19937 rng(seed * 7919u + unsigned(step));
                    const QString image = root + QStringLiteral("image%1/").arg(images++);
                    QDir().mkpath(image);
                    model.cut(rng, image);
                    const QString copy = image + "BUCH";
                    QString said;
                    {
                        DBSERVER db(copy);
                        ASSERT_TRUE(db.USED()) << what << " step " << step << ": " << qPrintable(db.lastError());
                        ASSERT_TRUE(db.SETINDEX(copy)) << what << " step " << step << ": " << qPrintable(db.lastError());
                        said = db.lastError();
                    }
                    const QByteArray now = recordsOf(copy + ".DBF");
                    ASSERT_TRUE(now == before || now == after)
                        << what << ": step " << step << " of " << steps << ", seed " << seed << ": "
                        << (now.size() == before.size() ? "same length, other bytes" : "other length");
                    // Once the commit returned, only its result may be there.
                    if (last) {
                        ASSERT_EQ(now, after) << what << ", seed " << seed;
                    }
                    afterState += now == after;
                    if (!said.isEmpty()) {
                        EXPECT_TRUE(said.contains("neu aufgebaut")) << qPrintable(said);
                        ++rebuilt;
                    }
                    ASSERT_EQ(tagsDisagree(copy), QString()) << what << " step " << step;
                    const QStringList left = QDir(image).entryList({"*journal*", "*.CDX.*"}, QDir::Files);
                    ASSERT_TRUE(left.isEmpty()) << what << " step " << step << ": " << qPrintable(left.join(' '));
                    QDir(image).removeRecursively();
                }
            }
            if (!last)
                model.apply(disk.ops[step]);
        }
        std::printf("%s: %zu steps, %d images, %d after the commit, %d with the index rebuilt\n", what, steps, images,
                    afterState, rebuilt);
        QDir(folder).removeRecursively();
    }
};

TEST_F(PowerCutTest, APostingAndItsBalance)
{
    cutDuring("posting", 300, [](DBSERVER& db, const QString&) {
        db.GOTO(120);
        EXPECT_TRUE(db.FIELDPUT("Saldo", QVariant::fromValue(Money::fromCents(4711))));
        EXPECT_TRUE(db.APPEND());
        PowerCutTest::putBooking(db, 301);
    });
}

TEST_F(PowerCutTest, AChange)
{
    cutDuring("change", 300, [](DBSERVER& db, const QString&) {
        db.GOTO(17);
        EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("geändert")));
        EXPECT_TRUE(db.FIELDPUT("Datum", QDate(2019, 3, 4)));
    });
}

TEST_F(PowerCutTest, ACommitOf5000Appends)
{
    cutDuring(
        "5000 appends", 200,
        [](DBSERVER& db, const QString&) {
            for (int n = 201; n <= 5200; ++n) {
                EXPECT_TRUE(db.APPEND());
                PowerCutTest::putBooking(db, n);
            }
        },
        30, 2);
}

TEST_F(PowerCutTest, ACommitOf8000Changes)
{
    cutDuring(
        "8000 changes", 8000,
        [](DBSERVER& db, const QString&) {
            for (quint32 r = 1; r <= 8000; ++r) {
                db.GOTO(r);
                EXPECT_TRUE(db.FIELDPUT("Betrag", QVariant::fromValue(Money::fromCents(qint64(r) * 3))));
                if (r % 5 == 0) {
                    EXPECT_TRUE(db.FIELDPUT("BA", "U"));
                }
            }
        },
        60, 3);
}

TEST_F(PowerCutTest, AnIndexRewrite)
{
    cutDuring(
        "index rewrite", 2000,
        [](DBSERVER& db, const QString& file) {
            db.GOTO(5);
            EXPECT_TRUE(db.FIELDPUT("Bemerkung", QStringLiteral("vor dem neuen Index")));
            EXPECT_TRUE(db.CREATEORDER(QString::fromLatin1(bookingTags[Tags].first), file,
                                       QString::fromLatin1(bookingTags[Tags].second)));
        },
        80, 3);
}

} // namespace
