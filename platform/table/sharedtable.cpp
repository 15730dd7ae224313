#include "platform/table/sharedtable.h"
#include "platform/os/diskio.h"
#include "platform/os/filesync.h"

#include "platform/os/paths.h"
#include "platform/table/cdxbytes.h"
#include "platform/table/cdxfile.h"
#include "platform/table/cdxpage.h"
#include "platform/table/entrysort.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <atomic>
#include <numeric>
#include <barrier>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <unistd.h>

namespace table {

namespace {

QHash<QString, std::weak_ptr<SharedTable>>& registry()
{
    static QHash<QString, std::weak_ptr<SharedTable>> r;
    return r;
}

// The path with its links resolved, so that every spelling of a path finds
// the one open table. Resolving asks every folder on the way; an open asks
// again only when the file the path names is another than last time.
// `identity`: the file's, when the caller has just asked for it.
QString registryKey(const QString& path, std::optional<FileIdentity> identity = std::nullopt)
{
    struct Known {
        FileIdentity identity;
        QString canonical;
    };
    static QHash<QString, Known> known; // like the registry, of the main thread
    if (!identity) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return QFileInfo(path).absoluteFilePath();
        identity = identityOf(st);
    }
    auto it = known.find(path);
    if (it != known.end() && it->identity == *identity)
        return it->canonical;
    QString c = QFileInfo(path).canonicalFilePath();
    if (c.isEmpty())
        return QFileInfo(path).absoluteFilePath();
    if (known.size() > 4096)
        known.clear();
    known.insert(path, {*identity, c});
    return c;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A stop answer of an evaluation callback: a logical false. Numbers and
// anything else go on.
bool stopsBuild(const QVariant& v)
{
    return v.typeId() == QMetaType::Bool && !v.toBool();
}

// Generations of the tag lists of all open tables: never the same twice, so
// a cursor's tag pointer kept from another table is never taken for current.
quint64 nextTagGeneration()
{
    static quint64 counter = 0;
    return ++counter;
}


// Replaces the version field of an index file's directory header (bytes 8
// to 11, little-endian) in place; `previous` gets the value it held.
bool pokeStamp(const QString& path, quint32 value, quint32* previous)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char b[4];
    bool ok = true;
    if (previous) {
        ok = ::pread(fd, b, 4, 8) == 4;
        *previous = quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    }
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(value >> (8 * i));
    // On the disk before the journal of the change that made it stale goes.
    ok = ok && os::diskIo().pwrite(fd, b, 4, 8) == 4 && os::syncData(fd);
    ::close(fd);
    return ok;
}

// The first record's bytes in the file's mapping when it holds all `n`
// records, else null. A file not mapped yet is mapped after as many asks
// as a walk makes first: a pass over every record is such a walk. Asked
// on one thread only (the mapping may change).
const char* mappedRecords(const DbfFile& file, std::uint32_t n)
{
    if (n == 0 || n > file.recordCount())
        return nullptr;
    for (int ask = 0; ask < 300 && !file.mappedRecord(n); ++ask) {
    }
    return file.mappedRecord(n) ? file.mappedRecord(1) : nullptr;
}

// Threads kept for work done side by side: a new thread costs more than
// a part of the work and often starts late. One caller at a time; the
// threads of a round each take one part, so parts may wait for each other.
class KeptThreads {
public:
    static KeptThreads& instance()
    {
        static KeptThreads* kept = [] {
            auto* k = new KeptThreads; // never destroyed: its threads wait to the end
            // A forked child has none of the threads and must not find the lock held.
            pthread_atfork([] { instance().m_lock.lock(); }, [] { instance().m_lock.unlock(); },
                           [] {
                               KeptThreads& t = instance();
                               t.m_lock.unlock();
                               new (&t.m_work) std::condition_variable;
                               new (&t.m_done) std::condition_variable;
                               t.m_threads = 0;
                               t.m_busy = false;
                           });
            return k;
        }();
        return *kept;
    }

    // `job(k)` for k = 1 .. count - 1 on kept threads, job(0) on this one;
    // false, with nothing done, while another caller has the threads.
    bool run(std::size_t count, const std::function<void(std::size_t)>& job)
    {
        {
            const std::lock_guard guard(m_lock);
            if (m_busy)
                return false;
            m_busy = true;
            while (m_threads + 1 < count) {
                std::thread([this, seen = m_round] { serve(seen); }).detach();
                ++m_threads;
            }
            m_job = &job;
            m_count = count;
            m_next = 1;
            m_finished = 1;
            ++m_round;
        }
        m_work.notify_all();
        job(0);
        std::unique_lock guard(m_lock);
        m_done.wait(guard, [this] { return m_finished == m_count; });
        m_job = nullptr;
        m_busy = false;
        return true;
    }

private:
    void serve(std::uint64_t seen)
    {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_work.wait(guard, [&] { return m_round != seen; });
            seen = m_round;
            if (m_next >= m_count)
                continue;
            const std::size_t k = m_next++;
            const auto* job = m_job;
            guard.unlock();
            (*job)(k);
            guard.lock();
            if (++m_finished == m_count)
                m_done.notify_one();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_work, m_done;
    const std::function<void(std::size_t)>* m_job = nullptr;
    std::size_t m_count = 0, m_next = 0, m_finished = 0, m_threads = 0;
    std::uint64_t m_round = 0;
    bool m_busy = false;
};

// The machine's cores, asked once: the library reads them from the system
// at each call, a few file reads that a small commit paid twice.
unsigned cores()
{
    static const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    return n;
}

// `count` calls of `job(k)`, k = 0 .. count - 1, each on its own thread
// (the first on this one), all at the same time.
void sideBySide(std::size_t count, const std::function<void(std::size_t)>& job)
{
    if (count <= 1) {
        if (count == 1)
            job(0);
        return;
    }
    if (KeptThreads::instance().run(count, job))
        return;
    std::vector<std::thread> workers;
    for (std::size_t k = 1; k < count; ++k)
        workers.emplace_back(job, k);
    job(0);
    for (auto& t : workers)
        t.join();
}

// Threads for work over `tags` tags when there is enough of it (`worth`):
// up to eight, and no more than take the tags in as few rounds, so that no
// thread is left with a tag more than the others (on a busy machine each
// round is slow).
std::size_t tagThreads(std::size_t tags, bool worth)
{
    if (!worth || tags < 2)
        return 1;
    const std::size_t most = std::min(cores(), 8u);
    const std::size_t rounds = (tags + most - 1) / most;
    return (tags + rounds - 1) / rounds;
}

// `job(t, k)` for each of `tags` tags on `threads` threads (k the thread),
// the tags with the most `work(t)` first, so no thread is left alone with a
// large one at the end.
void eachTag(std::size_t tags, std::size_t threads, const std::function<std::size_t(std::size_t)>& work,
             const std::function<void(std::size_t, std::size_t)>& job)
{
    std::vector<std::size_t> byWork(tags);
    std::iota(byWork.begin(), byWork.end(), std::size_t(0));
    if (threads > 1)
        std::stable_sort(byWork.begin(), byWork.end(), [&](std::size_t a, std::size_t b) { return work(a) > work(b); });
    std::atomic<std::size_t> next{0};
    sideBySide(threads, [&](std::size_t k) {
        for (std::size_t i; (i = next++) < byWork.size();)
            job(byWork[i], k);
    });
}

// Keys of the `count` records from `first` on, whose bytes (`len` each)
// lie at `records`, into `out` in record order: each as the key and the
// record number big-endian.
void keysInto(const KeyExpression& expression, const char* records, std::size_t len, std::uint32_t first,
              std::uint32_t count, char* out)
{
    const int keyLen = expression.keyLength();
    for (std::uint32_t i = 0; i < count; ++i, out += keyLen + 4) {
        const std::uint32_t recno = first + i;
        expression.evaluateInto(records + std::size_t(i) * len, out);
        cdx::put32be(out + keyLen, recno);
    }
}

// Work space of one builder: of one tag, or of one part of a tag built in
// parts side by side.
struct TagBuilder {
    std::vector<char> keys;   // in record order
    std::vector<char> sorted; // in index order
    std::vector<SortItem> items, spare;
    std::vector<char> chunk;
    std::vector<std::uint8_t> ranges; // of each item, when a tag is built in parts
};

// The builders' work space and the trees waiting to be written, taken from
// what earlier builds left and given back for the next one: touching fresh
// memory the first time costs more than the work done in it.
class TagBuildSpace {
public:
    TagBuildSpace(std::size_t builders, std::size_t trees)
    {
        std::lock_guard<std::mutex> lock(kept().mutex);
        take(kept().builders, m_builders, builders);
        take(kept().trees, m_trees, trees);
    }
    ~TagBuildSpace()
    {
        std::lock_guard<std::mutex> lock(kept().mutex);
        for (auto& b : m_builders)
            kept().builders.push_back(std::move(b));
        for (auto& t : m_trees)
            kept().trees.push_back(std::move(t));
    }
    TagBuildSpace(const TagBuildSpace&) = delete;
    TagBuildSpace& operator=(const TagBuildSpace&) = delete;
    TagBuilder& builder(std::size_t i) { return *m_builders[i]; }
    CdxTree& tree(std::size_t i) { return *m_trees[i]; }

private:
    struct Kept {
        std::mutex mutex;
        std::vector<std::unique_ptr<TagBuilder>> builders;
        std::vector<std::unique_ptr<CdxTree>> trees;
    };
    static Kept& kept()
    {
        static Kept k;
        return k;
    }
    template <class T> static void take(std::vector<std::unique_ptr<T>>& from, std::vector<std::unique_ptr<T>>& to, std::size_t count)
    {
        while (to.size() < count) {
            if (from.empty()) {
                to.push_back(std::make_unique<T>());
            } else {
                to.push_back(std::move(from.back()));
                from.pop_back();
            }
        }
    }
    std::vector<std::unique_ptr<TagBuilder>> m_builders;
    std::vector<std::unique_ptr<CdxTree>> m_trees;
};

// Trees laid out by `make(j, builder, tree)` for j = 0, 1, ... in that
// order, on worker threads (none: on the taker's thread when taken), and
// taken in the same order on one thread: a finished tree waits in a ring
// until it is taken and written, and a worker starts another only when its
// place in the ring is free. Workers tell blocks of work done through
// tell(); the taker hears of them while it waits.
class TreeRing {
public:
    using Make = std::function<bool(std::size_t j, TagBuilder& builder, CdxTree& tree)>;
    TreeRing(std::size_t count, std::size_t workers, Make make)
        : m_count(count), m_ring(workers == 0 ? 1 : workers + 2), m_space(std::max<std::size_t>(workers, 1), m_ring),
          m_state(count, 0), m_make(std::move(make)), m_workers(workers)
    {
    }
    ~TreeRing() { stop(); }
    TreeRing(const TreeRing&) = delete;
    TreeRing& operator=(const TreeRing&) = delete;

    // The workers begin.
    void start()
    {
        for (std::size_t w = 0; w < m_workers; ++w)
            m_threads.emplace_back([this, w] { run(m_space.builder(w)); });
    }
    bool halted() const { return m_halt.load(std::memory_order_relaxed); }
    // From a worker: `count` more units of work are done.
    void tell(std::uint64_t count)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_told += count;
        }
        m_changed.notify_all();
    }
    // Tree j, null when it could not be made; `heard` gets the work told
    // meanwhile and stops the wait with a false (the answer is then false).
    bool take(std::size_t j, const std::function<bool(std::uint64_t)>& heard, CdxTree** tree)
    {
        *tree = nullptr;
        if (m_workers == 0) {
            if (m_make(j, m_space.builder(0), m_space.tree(0)))
                *tree = &m_space.tree(0);
            return true;
        }
        for (;;) {
            std::uint64_t news = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_state[j] != 0 || m_told != m_heard; });
                news = m_told - m_heard;
                m_heard = m_told;
                if (news == 0)
                    break;
            }
            if (heard && !heard(news))
                return false;
        }
        if (m_state[j] > 0)
            *tree = &m_space.tree(j % m_ring);
        return true;
    }
    // Tree j is written: its place is free.
    void written(std::size_t j)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_written = j + 1;
        }
        m_changed.notify_all();
    }
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_halt = true;
        }
        m_changed.notify_all();
        for (auto& t : m_threads)
            t.join();
        m_threads.clear();
    }

private:
    void run(TagBuilder& b)
    {
        for (;;) {
            std::size_t j;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_halt || m_taken >= m_count || m_taken < m_written + m_ring; });
                if (m_halt || m_taken >= m_count)
                    return;
                j = m_taken++;
            }
            const bool ok = m_make(j, b, m_space.tree(j % m_ring));
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_state[j] = ok ? 1 : -1;
            }
            m_changed.notify_all();
        }
    }

    const std::size_t m_count;
    const std::size_t m_ring;
    TagBuildSpace m_space;
    std::vector<int> m_state; // 0 waiting, 1 made, -1 failed (guarded by m_mutex)
    Make m_make;
    const std::size_t m_workers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_halt{false};
    std::size_t m_taken = 0;   // next tree to make
    std::size_t m_written = 0; // trees written so far
    std::uint64_t m_told = 0, m_heard = 0;
    std::vector<std::thread> m_threads;
};

// What the index file keeps of a tag besides its entries.
CdxTag cdxTagOf(const IndexTag& t)
{
    CdxTag c;
    c.name = t.name;
    c.expression = t.expression.text();
    c.keyLength = t.expression.keyLength();
    c.numeric = t.expression.isNumeric();
    c.descending = t.descending;
    return c;
}

// A tag's entries in index order appended to `out`, each as its key
// (the expression's length) and the record number big-endian.
void appendEntries(const IndexTag& t, std::vector<char>& out)
{
    const int keyLen = t.expression.keyLength();
    if (t.order.keyLength() == keyLen) {
        t.order.appendEntries(out);
        return;
    }
    t.order.forEach([&](const char* key, std::uint32_t recno) {
        const char be[4] = {char(recno >> 24), char(recno >> 16), char(recno >> 8), char(recno)};
        out.insert(out.end(), key, key + keyLen);
        out.insert(out.end(), be, be + 4);
    });
}

} // namespace

// The index file written while tags are created one after the other on a
// table without tags: each new tag's tree is laid out and written on a
// thread of its own while the next tag is built, so the write that follows
// only finishes the file. It takes the old file's place only when the
// tags then are exactly those written here, unchanged since; else it goes.
class PendingIndex {
public:
    explicit PendingIndex(const QString& path) : m_path(path), m_state(std::make_shared<State>(path))
    {
        // A thread that ends on its own: a forked child has none to wait for.
        std::thread([state = m_state] { state->run(); }).detach();
    }
    ~PendingIndex()
    {
        if (m_state->pid != ::getpid())
            return; // a forked child: the thread and the file are the parent's
        std::unique_lock guard(m_state->lock);
        m_state->stop = true;
        m_state->work.notify_all();
        // The thread lets go of the file before it ends.
        m_state->idle.wait(guard, [this] { return !m_state->running; });
    }
    PendingIndex(const PendingIndex&) = delete;
    PendingIndex& operator=(const PendingIndex&) = delete;

    const QString& path() const { return m_path; }
    // The tag's entries (sorted) go into the file after those before.
    void add(const IndexTag& tag, std::vector<char> entries)
    {
        m_written.push_back({tag.order.version(), cdxTagOf(tag)});
        CdxTag c = m_written.back().second;
        c.flat = std::move(entries);
        {
            const std::lock_guard guard(m_state->lock);
            m_state->jobs.push_back(std::move(c));
        }
        m_state->work.notify_all();
    }
    // Whether the file holds `tags` as they are now, in their order.
    bool covers(const std::vector<std::unique_ptr<IndexTag>>& tags) const
    {
        if (tags.size() != m_written.size() || m_state->pid != ::getpid())
            return false;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const IndexTag& t = *tags[i];
            const auto& [version, c] = m_written[i];
            const CdxTag now = cdxTagOf(t);
            if (t.order.isPaged() || t.order.version() != version || now.name != c.name
                || now.expression != c.expression || now.keyLength != c.keyLength || now.numeric != c.numeric
                || now.descending != c.descending)
                return false;
        }
        return true;
    }
    // After the last tree: the directory, then the file replaces the old one.
    bool finish(quint32 stamp, QString* error)
    {
        std::unique_lock guard(m_state->lock);
        m_state->idle.wait(guard, [this] { return m_state->jobs.empty() && !m_state->busy; });
        if (!m_state->out || !m_state->out->finish(stamp)) {
            setError(error, m_state->out ? m_state->out->error() : QString());
            return false;
        }
        return true;
    }

private:
    struct State {
        explicit State(const QString& path) : out(std::make_unique<CdxWriter>(path)) {}
        void run()
        {
            std::unique_lock guard(lock);
            for (;;) {
                work.wait(guard, [this] { return stop || !jobs.empty(); });
                if (stop)
                    break;
                CdxTag c = std::move(jobs.front());
                jobs.pop_front();
                busy = true;
                guard.unlock();
                const std::size_t count = c.flat.size() / (std::size_t(c.keyLength) + 4);
                out->addTag(c, c.flat.data(), count);
                MemoryOrder::giveBack(std::move(c.flat));
                guard.lock();
                busy = false;
                idle.notify_all();
            }
            // The file goes now unless it was finished.
            out.reset();
            running = false;
            idle.notify_all();
        }
        std::mutex lock;
        std::condition_variable work, idle;
        std::deque<CdxTag> jobs;
        bool busy = false, stop = false, running = true;
        const pid_t pid = ::getpid();
        std::unique_ptr<CdxWriter> out;
    };
    QString m_path;
    std::vector<std::pair<quint64, CdxTag>> m_written;
    std::shared_ptr<State> m_state;
};

std::shared_ptr<SharedTable> SharedTable::acquire(const QString& path, bool exclusive, bool needWrite,
                                                  QString* error, bool* heldElsewhere,
                                                  std::optional<FileIdentity> identity)
{
    if (heldElsewhere)
        *heldElsewhere = false;
    const QString key = registryKey(path, identity);
    if (auto existing = registry().value(key).lock()) {
        if (exclusive || existing->m_exclusive) {
            if (heldElsewhere)
                *heldElsewhere = true;
            setError(error, QStringLiteral("Die Datei %1 ist bereits geöffnet").arg(path));
            return nullptr;
        }
        if (needWrite && !existing->isWritable()) {
            setError(error, QStringLiteral("Die Datei %1 ist schreibgeschützt").arg(path));
            return nullptr;
        }
        return existing;
    }
    std::shared_ptr<SharedTable> t(new SharedTable);
    if (!t->m_file.open(path, exclusive, needWrite, error)) {
        if (heldElsewhere)
            *heldElsewhere = t->m_file.heldElsewhere();
        return nullptr;
    }
    t->m_path = path;
    t->endRestore(); // else tried again before the first change

    t->m_key = key;
    t->m_pool.setLength(std::size_t(t->recordLength()));
    t->m_names.assign(t->fields());
    t->m_tagGeneration = nextTagGeneration();
    t->m_exclusive = exclusive;
    registry().insert(key, t);
    return t;
}

bool SharedTable::markSiblingIndexStale(const QString& table)
{
    const QString cdx = DbfFile::siblingIndex(table);
    return !QFile::exists(cdx) || pokeStamp(cdx, UnsavedStamp, nullptr);
}

bool SharedTable::isOpen(const QString& path)
{
    return !registry().value(registryKey(path)).expired();
}

bool SharedTable::commitOpen(const QString& path)
{
    const QString key = registryKey(path);
    for (auto it = registry().begin(); it != registry().end(); ++it) {
        auto t = it->lock();
        if (t && (it.key() == key || (!t->m_indexPath.isEmpty() && registryKey(t->m_indexPath) == key)))
            return t->isWritable() && t->commit(nullptr);
    }
    return false;
}

SharedTable::~SharedTable()
{
    // A refused commit stays refused: what it held is not written now.
    if (m_refused)
        m_file.rollBack();
    else
        commitAll(nullptr);
    // The index pages on the disk before the journal that marks them goes.
    if (syncOrMarkPages(m_pages))
        m_file.setIndexBehind(false);
    m_pages.reset();
    m_groupMarker.reset();
    m_file.close();
    auto it = registry().find(m_key);
    if (it != registry().end() && it->expired())
        registry().erase(it);
}

namespace {
void (*testHook)(SharedTable::HookPoint) = nullptr;
void hookAt(SharedTable::HookPoint point)
{
    if (testHook)
        testHook(point);
}
// Changed records held in memory before they are written anyway: enough
// for a pass over every record of a large bookings table.
constexpr std::size_t PoolLimit = std::size_t(64) << 20;
} // namespace

void SharedTable::setTestHook(void (*hook)(HookPoint))
{
    testHook = hook;
}

bool SharedTable::readInto(std::uint32_t recno, char* out) const
{
    if (!m_pool.empty()) {
        if (const char* held = m_pool.find(recno)) {
            std::memcpy(out, held, size_t(recordLength()));
            return true;
        }
    }
    return m_file.readRecord(recno, out);
}

bool SharedTable::readRecord(std::uint32_t recno, QByteArray& out) const
{
    out.resize(m_file.recordLength());
    return readInto(recno, out.data());
}

std::uint32_t SharedTable::readBlockRecords() const
{
    // One block as large as the other programs' read buffers.
    const std::size_t len = std::size_t(recordLength());
    const std::uint32_t perBlock = std::uint32_t(std::max<std::size_t>(1, (std::size_t(64) << 10) / len));
    m_readBlock.resize(std::size_t(perBlock) * len);
    return perBlock;
}

bool SharedTable::readSorted(const std::vector<std::uint32_t>& recnos,
                             const std::function<void(std::uint32_t, const char*)>& take) const
{
    const std::size_t len = std::size_t(recordLength());
    const std::uint32_t count = recordCount();
    if (len == 0)
        return recnos.empty();
    // Records of a block not asked for are read along, which costs less
    // than a read each; from the mapping where the last open left its
    // pages mapped.
    const std::uint32_t perBlock = readBlockRecords();
    for (std::size_t i = 0; i < recnos.size();) {
        const std::uint32_t first = recnos[i];
        if (first < 1 || first > count)
            return false;
        std::size_t j = i + 1;
        while (j < recnos.size() && recnos[j] >= recnos[j - 1] && recnos[j] - first < perBlock && recnos[j] <= count)
            ++j;
        if (!readChunk(first, recnos[j - 1] - first + 1, m_readBlock.data(), m_file.mappedBefore()))
            return false;
        for (; i < j; ++i)
            take(recnos[i], m_readBlock.data() + std::size_t(recnos[i] - first) * len);
    }
    return true;
}

bool SharedTable::readRange(std::uint32_t first, std::uint32_t last,
                            const std::function<void(std::uint32_t, const char*)>& take) const
{
    const std::size_t len = std::size_t(recordLength());
    if (first > last)
        return true;
    if (len == 0 || first < 1 || last > recordCount())
        return false;
    const std::uint32_t perBlock = readBlockRecords();
    for (std::uint32_t from = first;;) {
        const std::uint32_t n = std::min(perBlock, last - from + 1);
        if (!readChunk(from, n, m_readBlock.data(), m_file.mappedBefore()))
            return false;
        for (std::uint32_t i = 0; i < n; ++i)
            take(from + i, m_readBlock.data() + std::size_t(i) * len);
        if (last - from < perBlock)
            return true;
        from += n;
    }
}

bool SharedTable::isDeleted(std::uint32_t recno) const
{
    if (const char* p = m_pool.empty() ? m_file.mappedRecord(recno) : nullptr)
        return p[0] == '*';
    QByteArray r;
    return readRecord(recno, r) && r.size() > 0 && r[0] == '*';
}

quint64 SharedTable::changedFields(const char* a, const char* b, quint64 among) const
{
    quint64 mask = 0;
    const auto& fs = m_file.fields();
    for (int i = 0; i < fs.size(); ++i)
        if ((i >= 64 || (among >> i) & 1) && std::memcmp(a + fs[i].offset, b + fs[i].offset, size_t(fs[i].width)) != 0)
            mask |= i < 64 ? quint64(1) << i : ~quint64(0);
    return mask;
}

quint64 SharedTable::keyFields()
{
    if (m_keyFieldsOf != m_tagGeneration) {
        m_keyFields = 0;
        for (const auto& t : m_tags)
            m_keyFields |= t->fieldMask;
        m_keyFieldsOf = m_tagGeneration;
    }
    return m_keyFields;
}

namespace {
constexpr std::size_t PoolBlock = std::size_t(2) << 20;

// Blocks of closed tables' pools, kept for the next table: memory touched
// before costs nothing to touch again, a fresh page costs far more than the
// records copied into it. At most a full pool's worth is kept.
std::vector<char*>& spareBlocks()
{
    static std::vector<char*> spare;
    return spare;
}

// A block of the record pool, its pages made at once: one call instead of
// a fault on every page of a large pass.
char* newPoolBlock()
{
    if (auto& spare = spareBlocks(); !spare.empty()) {
        char* b = spare.back();
        spare.pop_back();
        return b;
    }
#ifdef MAP_POPULATE
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE;
#else
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#endif
    void* p = ::mmap(nullptr, PoolBlock, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<char*>(p);
}
} // namespace

SharedTable::RecordPool::~RecordPool()
{
    clear(); // the index all zero again, as a spare must be
    m_index.letGo();
    auto& spare = spareBlocks();
    for (char* b : m_blocks) {
        if (spare.size() < PoolLimit / PoolBlock)
            spare.push_back(b);
        else
            ::munmap(b, PoolBlock);
    }
}

namespace {
// The index of a closed table's pool, all zero, kept for the next: its
// pages are made, and a table opened again reaches its size at once.
struct SpareIndex {
    std::uint32_t* numbers = nullptr;
    std::size_t bytes = 0;
};
SpareIndex& spareIndex()
{
    static SpareIndex spare;
    return spare;
}
} // namespace

SharedTable::RecordPool::SlotIndex::~SlotIndex()
{
    if (m_slots)
        ::munmap(m_slots, m_bytes);
}

void SharedTable::RecordPool::SlotIndex::letGo()
{
    SpareIndex& spare = spareIndex();
    if (!m_slots || m_bytes > PoolLimit || m_bytes <= spare.bytes)
        return;
    if (spare.numbers)
        ::munmap(spare.numbers, spare.bytes);
    spare = {m_slots, m_bytes};
    m_slots = nullptr;
    m_size = m_bytes = 0;
}

void SharedTable::RecordPool::SlotIndex::reach(std::size_t n)
{
    if (n <= m_size)
        return;
    if (SpareIndex& spare = spareIndex(); !m_slots && spare.numbers) {
        m_slots = std::exchange(spare.numbers, nullptr);
        m_bytes = std::exchange(spare.bytes, 0);
        m_size = m_bytes / sizeof(std::uint32_t);
        if (n <= m_size)
            return;
    }
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    // Half as much again, so that appends seldom map anew; pages never
    // touched cost no memory.
    const std::size_t want = std::max(n, m_size + m_size / 2) * sizeof(std::uint32_t);
    const std::size_t bytes = (want + page - 1) / page * page;
    // Grown in place or moved by the page tables: nothing is copied.
    void* p = m_slots ? ::mremap(m_slots, m_bytes, bytes, MREMAP_MAYMOVE)
                      : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    m_slots = static_cast<std::uint32_t*>(p);
    m_bytes = bytes;
    m_size = bytes / sizeof(std::uint32_t);
}

void SharedTable::RecordPool::setLength(std::size_t len)
{
    clear();
    m_len = std::max<std::size_t>(len, 1);
    m_perBlock = std::max<std::size_t>(1, PoolBlock / m_len);
}

void SharedTable::RecordPool::put(std::uint32_t recno, const char* bytes)
{
    if (recno < m_index.size() && m_index[recno] != 0) {
        std::memcpy(at(m_index[recno] - 1), bytes, m_len);
        return;
    }
    if (recno >= m_index.size())
        m_index.reach(std::size_t(recno) + 1);
    const std::size_t slot = m_recnos.size();
    if (slot / m_perBlock >= m_blocks.size())
        m_blocks.push_back(newPoolBlock());
    std::memcpy(at(slot), bytes, m_len);
    m_recnos.push_back(recno);
    m_index[recno] = std::uint32_t(slot + 1);
}

std::vector<std::uint32_t> SharedTable::RecordPool::recnos() const
{
    std::vector<std::uint32_t> out;
    out.reserve(m_recnos.size());
    if (m_recnos.size() > m_index.size() / 16) {
        // Many: the index gives them in order.
        for (std::size_t r = 0; r < m_index.size(); ++r)
            if (m_index[r] != 0)
                out.push_back(std::uint32_t(r));
    } else {
        out = m_recnos;
        std::sort(out.begin(), out.end());
    }
    return out;
}

std::uint32_t SharedTable::RecordPool::contiguous(std::uint32_t recno, std::uint32_t count) const
{
    const std::size_t slot = m_index[recno] - 1;
    std::uint32_t n = 1;
    while (n < count && m_index[recno + n] == slot + n + 1 && (slot + n) / m_perBlock == slot / m_perBlock)
        ++n;
    return n;
}

void SharedTable::RecordPool::clear()
{
    for (std::uint32_t r : m_recnos)
        m_index[r] = 0;
    m_recnos.clear();
    // The blocks stay while the table is open: a fresh page costs far more
    // than the copy into it, so the next large pass reuses them.
}

void SharedTable::setMask(IndexTag& tag) const
{
    tag.fieldMask = 0;
    const auto& fs = m_file.fields();
    for (const auto& [offset, width] : tag.expression.fieldRanges())
        for (int i = 0; i < fs.size(); ++i)
            if (offset < fs[i].offset + fs[i].width && fs[i].offset < offset + width)
                tag.fieldMask |= i < 64 ? quint64(1) << i : ~quint64(0);
}

bool SharedTable::putRecord(std::uint32_t recno, const char* bytes, const char* before, QString* error,
                            quint64 fields)
{
    if (recno < 1 || recno > recordCount())
        return false;
    const std::size_t len = std::size_t(recordLength());
    if (!m_tags.empty() && !m_indexed.contains(recno)) {
        // The tags hold the keys of what the record held before: keep that
        // only when the change reaches a key.
        QByteArray old;
        if (!before) {
            if (!readRecord(recno, old))
                return false;
            before = old.constData();
        }
        // Fields that no key reads need no comparison at all.
        const quint64 keys = keyFields();
        if ((fields & keys) && (changedFields(before, bytes, fields & keys) & keys))
            m_indexed.insert(recno, QByteArray(before, int(len)));
    }
    m_pool.put(recno, bytes);
    ++m_serial;
    if (m_pool.size() >= PoolLimit) {
        if (!writeRecords(false, error))
            return false;
        m_flushedEarly = true;
    }
    return true;
}

bool SharedTable::holdsChanges() const
{
    return !m_pool.empty() || m_written || m_holds > 0 || m_refused || m_file.journalRunning();
}

bool SharedTable::endRestore()
{
    if (!m_file.restoredAtOpen())
        return true;
    // A commit was stopped and undone, or kept: the index may hold keys of
    // what was undone or lack those of what was kept, so it is built again
    // at its next load. The journal goes only then.
    return markSiblingIndexStale(m_path) && m_file.endJournal();
}

bool SharedTable::beginWrite(QString* error)
{
    // The journal the open put the table in order from goes before a new
    // one begins: replayed again, it would undo a commit the open kept.
    if (isWritable() && !endRestore()) {
        setError(error, QStringLiteral("Das Journal %1 kann nach der Wiederherstellung von %2 nicht entfernt werden: %3")
                            .arg(DbfFile::journalPath(m_path), m_path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // The journal first: a stop after it undoes what follows. Then the
    // index is marked unsaved until its pages and stamp are written. Its
    // pages wait for the close: the journal names the boot that writes
    // them, so that an open after a power cut builds the index again.
    if (!m_tags.empty() && isWritable())
        m_file.setIndexBehind(true);
    return (!isWritable() || m_file.beginJournal(error)) && markIndexUnsaved(error);
}

bool SharedTable::settleWrite()
{
    // The records and the journal's outcome on the disk before the journal
    // is retired, side by side. The index pages wait for the close: until
    // then the journal says so, and an open after a power cut builds the
    // index again. With the outcome synced, the retirement needs no sync
    // of its own.
    if (!m_file.writeOutcome())
        return false;
    bool ok = false;
    if (m_file.outcomeHeldAhead()) {
        // The journal holds the new bytes: the table is synced later,
        // once for many commits.
        ok = true;
    } else if (os::syncsLeftOut() || !m_file.outcomeWritten()) {
        // A thread for syncs left out (benchmarks) would be all the cost.
        ok = m_file.sync() && m_file.syncOutcome();
    } else {
        bool table = false, outcome = false;
        int saved = EIO;
        sideBySide(2, [&](std::size_t k) {
            if (k == 1) {
                outcome = m_file.syncOutcome();
            } else if (!(table = m_file.sync())) {
                saved = errno;
            }
        });
        ok = table && outcome;
        errno = saved;
    }
    if (m_pages && m_pages->unsynced())
        m_file.setIndexBehind(true);
    return ok;
}

void SharedTable::failWrite(QString* error)
{
    if (error)
        setError(error, QStringLiteral("Die Änderungen an %1 können nicht abgeschlossen werden (Journal %2): %3")
                            .arg(m_path, DbfFile::journalPath(m_path), QString::fromLocal8Bit(std::strerror(errno))));
    // The index may carry keys of what is undone now (a file written
    // anew has replaced the one the pages read).
    if (!m_tags.empty() && isWritable() && QFile::exists(m_indexPath)
        && pokeStamp(m_indexPath, UnsavedStamp, nullptr) && m_markedPath.isEmpty()) {
        m_markedPath = m_indexPath;
        m_markedStamp = UnsavedStamp;
    }
    undoWrite();
}

void SharedTable::finishWrite()
{
    if (m_written) {
        m_pool.clear();
        m_written = false;
    }
    m_flushedEarly = false;
    m_file.endJournal(); // one left from the open
}

bool SharedTable::endWrite(QString* error)
{
    if (m_groupWrite) {
        // One commit over several tables: every journal runs until all of
        // them are on the disk.
        if (m_file.journalRunning() && !settleWrite()) {
            failWrite(error);
            return false;
        }
        return true;
    }
    if (m_file.journalRunning() && (!settleWrite() || !m_file.endJournal())) {
        failWrite(error);
        return false;
    }
    finishWrite();
    return true;
}

bool SharedTable::syncIndexPages(const std::shared_ptr<CdxPageFile>& pages)
{
    // One that fails keeps the index marked behind to the end.
    if (pages && !pages->flush())
        m_indexSyncLost = true;
    return !m_indexSyncLost;
}

bool SharedTable::syncOrMarkPages(const std::shared_ptr<CdxPageFile>& pages)
{
    // Pages whose sync the disk refused may be dropped from the cache
    // later, in this boot too: their file is marked to be built again.
    if (syncIndexPages(pages))
        return true;
    if (pages && pages->writable())
        pages->pokeStamp(UnsavedStamp, nullptr);
    return false;
}

void SharedTable::discardChanges()
{
    // Nothing held: the orders agree with the file already, and building
    // them again (every tag over every record) would only cost.
    const bool held = !m_pool.empty() || m_written || m_appended > 0 || !m_indexed.isEmpty() || m_refused
                      || m_file.journalRunning()
                      || std::any_of(m_tags.begin(), m_tags.end(), [](const auto& t) { return t->order.failed(); });
    if (!held)
        return;
    m_file.rollBack();
    m_pool.clear();
    m_written = false;
    m_flushedEarly = false;
    m_appended = 0;
    m_indexed.clear();
    m_refused = false;
    ++m_serial;
    rebuildTags();
}

void SharedTable::rebuildTags()
{
    for (auto& tag : m_tags) {
        tag->order = IndexOrder(tag->expression.keyLength());
        bool stopped = false;
        buildOrder(*tag, {}, &stopped);
    }
    if (!m_tags.empty()) {
        m_indexDirty = true;
        m_tagsChanged = true;
    }
}

void SharedTable::undoWrite()
{
    m_file.rollBack();
    // What an earlier flush of this round wrote is gone with it; the
    // records still held stay for another try. Not when records were
    // written before the commit (more than memory holds): those still held
    // are only part of the change, and go too.
    if (m_flushedEarly)
        m_pool.clear();
    m_flushedEarly = false;
    m_written = false;
    m_appended = 0;
    for (const std::uint32_t r : m_pool.recnos())
        if (r > m_file.recordCount())
            ++m_appended;
    ++m_serial;
    m_indexed.clear();
    // The tags may hold keys the file no longer has and pages half
    // written: they are built again from the records.
    rebuildTags();
}

// A commit writing no more than this is planned ahead (see writeRecords).
constexpr std::size_t PlanLimit = std::size_t(64) << 10;

bool SharedTable::writeRecords(bool withAppended, QString* error)
{
    if (m_written)
        return true;
    if (m_pool.empty())
        return m_file.commit();
    if (!beginWrite(error))
        return false;
    const std::uint32_t fileCount = m_file.recordCount();
    const std::vector<std::uint32_t> order = m_pool.recnos();
    const std::size_t len = std::size_t(recordLength());
    auto refused = [&](std::uint32_t recno) {
        setError(error, QStringLiteral("Der Datensatz %1 von %2 kann nicht geschrieben werden: %3")
                            .arg(recno)
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
        undoWrite();
        return false;
    };
    // Records in place, in file order: near neighbours in one write, the
    // unchanged records between them copied from the file.
    const std::uint32_t gap = std::uint32_t(std::max<std::size_t>(1, 4096 / len));
    const std::size_t maxRun = std::size_t(1) << 20;
    struct Run {
        std::uint32_t first, last;
        std::size_t from, to; // positions in `order`
    };
    std::vector<Run> runs;
    std::size_t i = 0;
    while (i < order.size() && order[i] <= fileCount) {
        const std::uint32_t first = order[i];
        std::uint32_t last = first;
        std::size_t j = i + 1;
        while (j < order.size() && order[j] <= fileCount && order[j] - last <= gap
               && std::size_t(order[j] - first + 1) * len <= maxRun)
            last = order[j++];
        runs.push_back({first, last, i, j});
        i = j;
    }
    // The spans each run changes go into the journal first, all of them,
    // so that it is synced once; then the runs are written.
    std::vector<char> run;
    auto fill = [&](const Run& r) {
        run.resize(std::size_t(r.last - r.first + 1) * len);
        if (r.last > r.first && !m_file.readRecords(r.first, r.last - r.first + 1, run.data()))
            return false;
        for (std::size_t k = r.from; k < r.to; ++k)
            std::memcpy(run.data() + std::size_t(order[k] - r.first) * len, m_pool.find(order[k]), len);
        return true;
    };
    const bool appendNow = withAppended || (m_appended > 0 && std::size_t(m_appended) * len >= PoolLimit);
    // The journal names the count the table reaches before it is touched.
    m_file.expectRecords(appendNow ? recordCount() : fileCount);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> changed(runs.size()); // first and last that change
    // Compared where they are held: the records between them stay.
    const auto held = [this](std::uint32_t recno) { return m_pool.find(recno); };
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const Run& r = runs[k];
        if (!m_file.keepRecords(r.first, r.last - r.first + 1, held, &changed[k].first, &changed[k].second))
            return refused(r.first);
    }
    // The bytes a run writes, where the plan below made them already.
    std::vector<QByteArray> planned(runs.size());
    // A small commit's writes are all known here: the journal can name
    // their outcome before its sync, which spares the outcome's own sync.
    if (withAppended) {
        std::vector<DbfFile::PlannedWrite> plan;
        std::size_t plannedBytes = std::size_t(order.size() - i) * len;
        for (std::size_t k = 0; k < runs.size() && plannedBytes <= PlanLimit; ++k) {
            const auto [from, to] = changed[k];
            if (from == 0)
                continue;
            // Sized first: a commit too large for a plan copies nothing for one.
            const std::size_t at = std::size_t(from - runs[k].first) * len, size = std::size_t(to - from + 1) * len;
            plannedBytes += size;
            if (plannedBytes > PlanLimit)
                break;
            if (!fill(runs[k]))
                return refused(runs[k].first);
            planned[k] = QByteArray(run.data() + at, qsizetype(size));
            plan.push_back({std::uint64_t(m_file.headerLength()) + std::uint64_t(from - 1) * len, planned[k]});
        }
        for (std::size_t k = i; k < order.size() && plannedBytes <= PlanLimit;) {
            const std::uint32_t n = m_pool.contiguous(order[k], std::uint32_t(order.size() - k));
            plan.push_back({std::uint64_t(m_file.headerLength()) + std::uint64_t(order[k] - 1) * len,
                            QByteArray(m_pool.find(order[k]), qsizetype(std::size_t(n) * len))});
            k += n;
        }
        if (plannedBytes <= PlanLimit)
            m_file.planOutcome(std::move(plan), recordCount());
    }
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const Run& r = runs[k];
        const auto [from, to] = changed[k];
        if (from == 0)
            continue;
        // Held one after the other (a pass that changed each in file
        // order): written from where they are held.
        const std::uint32_t n = to - from + 1;
        if (m_pool.find(from) && m_pool.contiguous(from, n) == n) {
            if (!m_file.writeRecords(from, n, m_pool.find(from), true))
                return refused(from);
            continue;
        }
        if (!planned[k].isEmpty()) {
            if (!m_file.writeRecords(from, n, planned[k].constData(), true))
                return refused(from);
            continue;
        }
        if (!fill(r) || !m_file.writeRecords(from, n, run.data() + std::size_t(from - r.first) * len, true))
            return refused(from);
    }
    // The appended records follow the file's last one without a gap: each
    // stretch of them lying one after the other in the pool in one write.
    while (appendNow && i < order.size()) {
        const std::uint32_t n = m_pool.contiguous(order[i], std::uint32_t(order.size() - i));
        if (!m_file.writeRecords(order[i], n, m_pool.find(order[i])))
            return refused(order[i]);
        i += n;
    }
    hookAt(HookPoint::RecordsWritten);
    if (!m_file.commit())
        return refused(0);
    if (i == order.size()) {
        m_appended = 0;
        // A commit keeps the records until it is whole: a refused index
        // write puts the file back and they are still there to write.
        if (withAppended)
            m_written = true;
        else
            m_pool.clear();
        return true;
    }
    // Only the appended records stay in memory.
    std::vector<char> kept;
    for (std::size_t k = i; k < order.size(); ++k) {
        const char* held = m_pool.find(order[k]);
        kept.insert(kept.end(), held, held + len);
    }
    m_pool.clear();
    for (std::size_t k = i; k < order.size(); ++k)
        m_pool.put(order[k], kept.data() + (k - i) * len);
    return true;
}

std::uint32_t SharedTable::appendBlank(QString* error)
{
    if (!isWritable() || recordCount() == 0xFFFFFFFFu) {
        setError(error, QStringLiteral("An die Datei %1 kann kein Satz angehängt werden").arg(m_path));
        return 0;
    }
    const QByteArray blank = m_file.blankRecord();
    const std::uint32_t recno = recordCount() + 1;
    m_pool.put(recno, blank.constData());
    ++m_appended;
    if (!m_tags.empty())
        m_indexed.insert(recno, QByteArray());
    ++m_serial;
    hookAt(HookPoint::Appended);
    return recno;
}

bool SharedTable::commit(QString* error)
{
    if (m_holds > 0)
        return true;
    const bool ok = commitAll(error);
    m_refused = !ok;
    if (ok)
        hookAt(HookPoint::Committed);
    return ok;
}

bool SharedTable::commitHeld(QString* error)
{
    // Tags built or rebuilt wait for the next commit or close as well.
    if (!isWritable() || (!holdsChanges() && !m_indexDirty && !m_tagsChanged))
        return true;
    if (m_refused) {
        setError(error, QStringLiteral("Die Änderungen an %1 sind nicht gespeichert: ihr Speichern wurde abgelehnt")
                            .arg(m_path));
        return false;
    }
    return commit(error);
}

bool SharedTable::releaseCommits(QString* error)
{
    dropHold();
    return commit(error);
}

bool SharedTable::commitAll(QString* error)
{
    // Keys first (memory only), then the records and their count, then the
    // index pages, then the clean stamp, then all of it synced and the
    // journal goes.
    syncKeys();
    if (!writeRecords(true, error))
        return false;
    if (m_tagsChanged || m_indexDirty) {
        // New tags: the whole file; else the changed pages. The write ends
        // with them: settled again, a commit over several tables would hash
        // and compare its outcome twice.
        if (!m_indexPath.isEmpty())
            return saveIndex(error);
    } else {
        clearUnsavedMark();
    }
    return endWrite(error);
}

bool SharedTable::commitTogether(const std::vector<SharedTable*>& tables, QString* error, std::size_t* refused)
{
    auto position = [&](SharedTable* t) {
        return std::size_t(std::find(tables.begin(), tables.end(), t) - tables.begin());
    };
    std::vector<SharedTable*> all, members;
    for (SharedTable* t : tables)
        if (t && std::find(all.begin(), all.end(), t) == all.end())
            all.push_back(t);
    for (SharedTable* t : all)
        if (t->m_holds == 0 && t->isWritable() && !t->m_pool.empty())
            members.push_back(t);
    // Only tables with records to write need the marker. One whose journal
    // runs already (records written early, more than memory holds) cannot
    // be named by it, nor can one in another folder (an open looks beside
    // its table): then each commits on its own, as one table does. One
    // whose last commit is made but owes its journal's retirement pays it
    // as its journal begins.
    const QString folder = members.empty() ? QString() : QFileInfo(members.front()->m_path).absolutePath();
    const bool together =
        members.size() >= 2 && std::none_of(members.begin(), members.end(), [&](SharedTable* t) {
            return (t->m_file.journalRunning() && !t->m_file.retirementOwed())
                || QFileInfo(t->m_path).absolutePath() != folder;
        });
    if (!together) {
        for (SharedTable* t : all)
            if (!t->commit(error)) {
                *refused = position(t);
                return false;
            }
        return true;
    }
    SharedTable* lead = members.front();
    if (!lead->m_groupMarker)
        lead->m_groupMarker = std::make_unique<groupjournal::Marker>(lead->m_path);
    groupjournal::Marker& marker = *lead->m_groupMarker;
    std::vector<SharedTable*> begun;
    auto end = [&] {
        for (SharedTable* t : members)
            t->m_groupWrite = false;
    };
    bool live = false; // the marker names the tables on the disk
    auto abort = [&](SharedTable* at) {
        // Every table back as it was; while one cannot be, the marker stays
        // and the next open puts it back, also where each holds its part
        // whole (the disk may have kept a journal whose sync it refused).
        if (live)
            marker.markBack();
        bool back = true;
        for (SharedTable* t : begun) {
            t->failWrite(nullptr);
            // A journal left running where the put-back failed (no longer
            // held by the file) may still hold the commit's outcome.
            back = back && !t->m_file.journalRunning()
                && !DbfFile::journalRuns(t->m_path, t->m_file.journalSalt());
        }
        if (back)
            marker.retire();
        for (SharedTable* t : members)
            t->m_refused = true;
        end();
        *refused = position(at);
        return false;
    };
    // Each journal named by the marker on the disk (by a salt chosen now),
    // then begun, before any table is touched. Written over, the kept
    // marker also puts on the disk the retirement the last commit left for
    // later, which must be there before these journals change. A marker of
    // the commit's own is found by an open only beside a journal: it
    // follows them.
    std::vector<groupjournal::Member> named;
    for (SharedTable* t : members)
        named.push_back({t->m_path, DbfFile::newJournalSalt()});
    const bool namedFirst = marker.keptServes();
    if (namedFirst && !(live = marker.write(named, error)))
        return abort(members.front());
    bool renamed = false;
    for (std::size_t k = 0; k < members.size(); ++k) {
        SharedTable* t = members[k];
        t->m_groupWrite = true;
        t->syncKeys();
        t->m_file.nameNextJournal(named[k].salt);
        if (!t->beginWrite(error))
            return abort(t);
        begun.push_back(t);
        // One that paid a retirement owed ran on: named again below.
        renamed = renamed || t->m_file.journalSalt() != named[k].salt;
        named[k].salt = t->m_file.journalSalt();
    }
    if ((!namedFirst || renamed) && !(live = marker.write(named, error)))
        return abort(members.front());
    for (SharedTable* t : members)
        if (!t->commitAll(error))
            return abort(t);
    // Every table on the disk: the marker's retirement makes the commit.
    // Where each journal holds its part whole, the commit is made as it
    // stands (an open keeps it), and the retirement waits for a later sync.
    const bool whole = std::all_of(members.begin(), members.end(),
                                   [](SharedTable* t) { return t->m_file.outcomeHeldAhead(); });
    if (!(whole ? marker.retireWhole() : marker.retire())) {
        setError(error, QStringLiteral("Die Änderungen an %1 können nicht abgeschlossen werden: Die Datei %2 kann "
                                       "nicht geschrieben werden: %3")
                            .arg(members.front()->m_path, marker.path(),
                                 QString::fromLocal8Bit(std::strerror(errno))));
        // The disk may have taken the retirement all the same: the tables
        // are named again (to go back) before any of them does.
        live = true;
        return abort(members.front());
    }
    for (SharedTable* t : members) {
        // A journal that cannot be retired now is retired before the
        // table's next write, and never put back.
        if (!t->m_file.endJournal())
            t->m_file.oweRetirement();
        t->finishWrite();
        t->m_refused = false;
    }
    end();
    for (std::size_t k = 0; k < members.size(); ++k)
        hookAt(HookPoint::Committed);
    // The others hold no records: their index changes, if any.
    for (SharedTable* t : all)
        if (std::find(members.begin(), members.end(), t) == members.end() && !t->commit(error)) {
            *refused = position(t);
            return false;
        }
    return true;
}

bool SharedTable::pokeIndexStamp(const QString& cdx, quint32 value, quint32* previous)
{
    if (m_pages && m_pages->path() == cdx && m_pages->writable())
        return m_pages->pokeStamp(value, previous);
    return pokeStamp(cdx, value, previous);
}

const QString& SharedTable::siblingIndex()
{
    if (m_siblingIndex.isEmpty())
        m_siblingIndex = DbfFile::siblingIndex(m_path);
    return m_siblingIndex;
}

bool SharedTable::markUnsaved(const QString& cdx, quint32* before, bool synced, QString* error)
{
    const bool loaded = m_pages && m_pages->path() == cdx;
    if (pokeIndexStamp(cdx, UnsavedStamp, before) && (!synced || !loaded || m_pages->flush()))
        return true;
    setError(error, QStringLiteral("Die Indexdatei %1 kann nicht beschrieben werden: %2")
                        .arg(cdx, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

bool SharedTable::markIndexUnsaved(QString* error)
{
    // An open after a power cut knows only the table's own index file:
    // another one's mark is on the disk before the table is touched.
    auto mark = [&](const QString& cdx, quint32* before) {
        return markUnsaved(cdx, before, cdx != siblingIndex(), error);
    };
    // The index file of the table's name gets no key updates while
    // another one is loaded: a change makes it stale as well.
    if (!m_indexPath.isEmpty() && !m_siblingMarked && siblingIndex() != m_indexPath) {
        if (QFile::exists(m_siblingIndex) && !mark(m_siblingIndex, nullptr))
            return false;
        m_siblingMarked = true;
    }
    const QString cdx = m_indexPath.isEmpty() ? siblingIndex() : m_indexPath;
    // Another file marked before (the tags moved to this one) stays marked.
    if (cdx == m_markedPath)
        return true;
    if (!QFile::exists(cdx))
        return true; // nothing on disk that could be trusted
    quint32 before = 0;
    if (!mark(cdx, &before))
        return false;
    m_markedPath = cdx;
    m_markedStamp = before;
    return true;
}

void SharedTable::stampClean()
{
    // The stamp vouches for the records on disk, in the loaded file.
    if (!m_tags.empty() && isWritable() && pokeIndexStamp(m_indexPath, m_file.recordCount(), nullptr)
        && m_markedPath == m_indexPath)
        m_markedPath.clear();
}

void SharedTable::clearUnsavedMark()
{
    // Only the loaded index, with every key carried over, is in step with
    // the table again; an unloaded one stays marked until it is rebuilt.
    if (m_markedPath.isEmpty() || m_markedPath != m_indexPath || m_tags.empty() || m_indexDirty
        || !m_indexed.isEmpty() || (!m_pool.empty() && !m_written))
        return;
    if (pokeIndexStamp(m_markedPath, m_markedStamp, nullptr))
        m_markedPath.clear();
}

// ---- index ----------------------------------------------------------------

IndexTag* SharedTable::findTag(const QString& name) const
{
    const QString stored = storedTagName(name.trimmed());
    for (const auto& t : m_tags)
        if (t->storedName == stored)
            return t.get();
    return nullptr;
}

IndexTag* SharedTable::tagAt(int oneBased) const
{
    if (oneBased < 1 || oneBased > int(m_tags.size()))
        return nullptr;
    return m_tags[std::size_t(oneBased - 1)].get();
}

// New keys (their bytes, all tags) from which the tags take them in side by
// side: below it, waking the threads costs more than it saves.
constexpr std::size_t SideBySideBytes = std::size_t(32) << 10;

void SharedTable::syncKeys()
{
    if (m_indexed.isEmpty())
        return;
    if (m_tags.empty()) {
        m_indexed.clear();
        return;
    }
    QByteArray now;
    // In record order: the same changes always give the same pages. Old
    // keys go at once; the new ones of each tag are gathered, sorted and
    // merged in, a leaf at a time (a batch of appends reaches most leaves
    // of a tag again and again).
    std::vector<std::uint32_t> recnos(m_indexed.keyBegin(), m_indexed.keyEnd());
    std::sort(recnos.begin(), recnos.end());
    std::vector<std::vector<char>> added(m_tags.size());
    for (std::size_t t = 0; t < m_tags.size(); ++t)
        added[t].reserve(recnos.size() * std::size_t(m_tags[t]->order.entryWidth()));
    // New records are copied here; each tag makes their keys on its own
    // thread below (a batch of appends spent most of its time here, on one).
    const std::size_t len = std::size_t(recordLength());
    std::vector<char> fresh;
    std::vector<std::uint32_t> freshRecnos;
    for (const std::uint32_t recno : recnos) {
        const auto it = m_indexed.constFind(recno);
        if (!readRecord(recno, now))
            continue;
        const bool isNew = it->isEmpty() && std::size_t(now.size()) == len;
        if (isNew) {
            fresh.insert(fresh.end(), now.constData(), now.constData() + len);
            freshRecnos.push_back(recno);
        }
        const quint64 changed = it->size() == now.size() ? changedFields(it->constData(), now.constData()) : ~quint64(0);
        for (std::size_t t = 0; t < m_tags.size(); ++t) {
            IndexTag& tag = *m_tags[t];
            // Most writes (balances, amounts in base currency) touch no key field.
            if (!it->isEmpty() && !(changed & tag.fieldMask))
                continue;
            const int keyLen = tag.order.keyLength();
            if (isNew && tag.expression.keyLength() == keyLen) {
                m_indexDirty = true;
                continue; // built beside the other tags
            }
            const QByteArray newKey = tag.expression.evaluate(now.constData());
            if (!it->isEmpty()) {
                const QByteArray oldKey = tag.expression.evaluate(it->constData());
                if (oldKey == newKey)
                    continue;
                tag.order.remove(oldKey, recno);
            }
            const QByteArray e = MemoryOrder::makeEntry(newKey, recno, keyLen);
            added[t].insert(added[t].end(), e.constBegin(), e.constEnd());
            m_indexDirty = true;
        }
    }
    m_indexed.clear();
    // Tags side by side, each making the new records' keys, sorting its new
    // keys and merging them in; the pages they need are then taken one tag
    // after another, so the file gets the same pages as ever.
    auto builds = [&](std::size_t t) {
        return m_tags[t]->expression.keyLength() == m_tags[t]->order.keyLength();
    };
    auto entries = [&](std::size_t t) {
        return added[t].size() + (builds(t) ? freshRecnos.size() * std::size_t(m_tags[t]->order.entryWidth()) : 0);
    };
    std::size_t total = 0;
    for (std::size_t t = 0; t < m_tags.size(); ++t)
        total += entries(t);
    const std::size_t threads = tagThreads(m_tags.size(), total >= SideBySideBytes);
    struct Scratch {
        std::vector<SortItem> items, spare;
        std::vector<char> sorted;
    };
    std::vector<Scratch> scratch(threads);
    eachTag(m_tags.size(), threads, entries, [&](std::size_t t, std::size_t k) {
        IndexTag& tag = *m_tags[t];
        IndexOrder& order = tag.order;
        std::vector<char>& a = added[t];
        const std::size_t w = std::size_t(order.entryWidth());
        if (builds(t)) {
            std::size_t at = a.size();
            a.resize(at + freshRecnos.size() * w);
            for (std::size_t r = 0; r < freshRecnos.size(); ++r, at += w)
                keysInto(tag.expression, fresh.data() + r * len, len, freshRecnos[r], 1, a.data() + at);
        }
        Scratch& s = scratch[k];
        const std::size_t n = a.size() / w;
        s.sorted.resize(a.size());
        sortEntriesInto(a.data(), n, int(w), s.items, s.spare, s.sorted.data());
        if (threads > 1)
            order.deferPages();
        order.insertSorted(s.sorted.data(), n);
    });
    if (threads > 1)
        for (const auto& t : m_tags)
            t->order.takeDeferredPages();
    // A page that could not be read: that tag is built again from the records.
    repairFailedTags();
}

void SharedTable::repairFailedTags()
{
    for (auto& tag : m_tags) {
        if (!tag->order.failed())
            continue;
        tag->order = IndexOrder(tag->expression.keyLength());
        bool stopped = false;
        if (buildOrder(*tag, {}, &stopped)) {
            m_indexDirty = true;
            m_tagsChanged = true;
        }
    }
}


bool SharedTable::buildOrder(IndexTag& tag, const std::function<QVariant()>& eval, bool* stopped,
                             std::vector<char>* copy)
{
    *stopped = false;
    const std::uint32_t n = recordCount();
    const std::size_t width = std::size_t(tag.order.entryWidth());
    const std::size_t len = std::size_t(recordLength());
    // Large tables in parts side by side: each part of the records makes
    // its keys, the keys go to as many ranges as there are parts, cut by a
    // sample of them, and each range is sorted straight into its place. A
    // callback is asked on this thread, record by record.
    const std::size_t parts =
        n >= 65536 ? std::size_t(std::min(cores(), 4u)) : 1;
    TagBuildSpace space(parts, 0);
    std::vector<std::uint32_t> bounds;
    for (std::size_t k = 0; k <= parts; ++k)
        bounds.push_back(std::uint32_t(std::uint64_t(n) * k / parts));
    // The records straight from the file's mapping when no held record lies
    // over them and no callback could change the file under the walk.
    const char* mapped = !eval && m_pool.empty() ? mappedRecords(m_file, n) : nullptr;
    constexpr std::uint32_t Chunk = 2048;
    TagBuilder& shared = space.builder(0);
    shared.keys.resize(std::size_t(n) * width);
    shared.items.resize(n);
    shared.spare.resize(n);
    shared.ranges.resize(n);
    auto keysOf = [&](std::size_t k) {
        TagBuilder& b = space.builder(k);
        for (std::uint32_t first = bounds[k] + 1; first <= bounds[k + 1]; first += Chunk) {
            const std::uint32_t count = qMin(Chunk, bounds[k + 1] - first + 1);
            const char* records = mapped ? mapped + std::size_t(first - 1) * len : nullptr;
            if (!records) {
                b.chunk.resize(std::size_t(count) * len);
                if (!readChunk(first, count, b.chunk.data()))
                    return false;
                records = b.chunk.data();
            }
            for (std::uint32_t i = 0; eval && i < count; ++i)
                if (stopsBuild(eval())) {
                    *stopped = true;
                    return false;
                }
            keysInto(tag.expression, records, len, first, count, shared.keys.data() + std::size_t(first - 1) * width);
        }
        return true;
    };
    // With a callback every key is made here first; else each part makes its own.
    for (std::size_t k = 0; eval && k < parts; ++k)
        if (!keysOf(k))
            return false;
    // Range r holds the heads from cut[r - 1] up to below cut[r], the cuts
    // taken from the keys of records spread over the table: equal heads
    // share a range, so each range sorts on its own.
    std::vector<unsigned __int128> cut;
    if (parts > 1) {
        constexpr std::uint32_t Samples = 256;
        std::vector<char> record(len), key(width);
        std::vector<unsigned __int128> sample;
        for (std::uint32_t i = 0; i < Samples; ++i) {
            const std::uint32_t recno = 1 + std::uint32_t(std::uint64_t(n) * i / Samples);
            if (!readChunk(recno, 1, record.data()))
                return false;
            keysInto(tag.expression, record.data(), len, recno, 1, key.data());
            std::uint64_t h[2];
            loadHead(key.data(), 0, int(width), h);
            sample.push_back(static_cast<unsigned __int128>(h[0]) << 64 | h[1]);
        }
        std::sort(sample.begin(), sample.end());
        for (std::size_t r = 1; r < parts; ++r)
            cut.push_back(sample[sample.size() * r / parts]);
    }
    std::vector<char> sorted = MemoryOrder::buffer(std::size_t(n) * width);
    if (copy)
        *copy = MemoryOrder::buffer(std::size_t(n) * width);
    const char* base = shared.keys.data();
    const int w = int(width);
    SortItem* items = shared.items.data();
    SortItem* spare = shared.spare.data();
    std::uint8_t* range = shared.ranges.data();
    std::atomic<bool> failed{false};
    // sizes[k * parts + r]: part k's items in range r; then where they go.
    std::vector<std::size_t> sizes(parts * parts, 0), start(parts + 1, 0);
    // counts[(k * parts + r) * 4096 ..]: the head bytes of those items.
    std::vector<std::uint32_t> counts(parts * parts * 16 * 256, 0);
    start[parts] = n;
    bool placed = false;
    auto places = [&]() noexcept {
        if (std::exchange(placed, true))
            return; // the step after the scatter
        std::size_t at = 0;
        for (std::size_t r = 0; r < parts; ++r) {
            start[r] = at;
            for (std::size_t k = 0; k < parts; ++k)
                at += std::exchange(sizes[k * parts + r], at);
        }
    };
    std::barrier step(std::ptrdiff_t(parts), places);
    sideBySide(parts, [&](std::size_t k) {
        if (!eval && !keysOf(k))
            failed = true;
        if (!failed) {
            headsOf(base, bounds[k], bounds[k + 1], w, items + bounds[k], nullptr);
            std::vector<std::size_t> mine(parts, 0); // apart from the others' counts
            for (std::uint32_t i = bounds[k]; i < bounds[k + 1]; ++i) {
                const auto h = static_cast<unsigned __int128>(items[i].head[0]) << 64 | items[i].head[1];
                std::uint8_t r = 0;
                for (const auto& c : cut)
                    r += std::uint8_t(h >= c);
                range[i] = r;
                ++mine[r];
                countHead(items[i].head, counts.data() + (k * parts + r) * 16 * 256);
            }
            std::copy(mine.begin(), mine.end(), sizes.begin() + std::ptrdiff_t(k * parts));
        }
        step.arrive_and_wait();
        if (parts > 1) {
            if (!failed) {
                std::vector<std::size_t> to(sizes.begin() + std::ptrdiff_t(k * parts),
                                            sizes.begin() + std::ptrdiff_t((k + 1) * parts));
                for (std::uint32_t i = bounds[k]; i < bounds[k + 1]; ++i)
                    spare[to[range[i]]++] = items[i];
            }
            step.arrive_and_wait();
        }
        if (failed)
            return;
        // Range k: from the scattered items (or all of them, in one part).
        SortItem* from = (parts > 1 ? spare : items) + start[k];
        SortItem* other = (parts > 1 ? items : spare) + start[k];
        const std::size_t count = start[k + 1] - start[k];
        std::uint32_t* mine = counts.data() + k * 16 * 256; // part 0's, range k
        for (std::size_t p = 1; p < parts; ++p) {
            const std::uint32_t* theirs = counts.data() + (p * parts + k) * 16 * 256;
            for (std::size_t b = 0; b < 16 * 256; ++b)
                mine[b] += theirs[b];
        }
        char* out = sorted.data() + start[k] * width;
        gatherEntries(base, w, sortItems(base, w, 0, from, other, count, mine), count, out);
        if (copy)
            std::memcpy(copy->data() + start[k] * width, out, count * width);
    });
    if (failed)
        return false;
    tag.order.assign(std::move(sorted), true);
    return true;
}

bool SharedTable::readChunk(std::uint32_t first, std::uint32_t count, char* out, bool viaMapping) const
{
    // From the file as far as it goes, then the records held in memory over it.
    const std::uint32_t inFile = m_file.recordCount();
    const std::size_t len = std::size_t(recordLength());
    if (first <= inFile && !m_file.readRecords(first, std::min(count, inFile - first + 1), out, viaMapping))
        return false;
    if (m_pool.empty())
        return first + count - 1 <= inFile;
    for (std::uint32_t r = first; r < first + count; ++r) {
        if (const char* held = m_pool.find(r))
            std::memcpy(out + std::size_t(r - first) * len, held, len);
        else if (r > inFile)
            return false;
    }
    return true;
}

bool SharedTable::validTag(const IndexTag& tag, std::size_t entries) const
{
    const std::uint32_t n = recordCount();
    if (entries != n || tag.order.size() != n)
        return false;
    std::vector<bool> seen(std::size_t(n) + 1, false);
    bool ok = true;
    tag.order.forEach([&](const char*, std::uint32_t recno) {
        if (recno < 1 || recno > n || seen[recno])
            ok = false;
        else
            seen[recno] = true;
    });
    if (!ok)
        return false;
    // A few samples: the stored key must be the record's key.
    IndexOrder::Pos samples[3] = {tag.order.first(), tag.order.last(), {}};
    if (n > 2) {
        IndexOrder::Pos p = tag.order.first();
        for (std::uint32_t i = 0; i < n / 2 && p.valid(); ++i)
            p = tag.order.next(p);
        samples[2] = p;
    }
    QByteArray rec;
    for (const auto& p : samples) {
        if (!p.valid())
            continue;
        if (!readRecord(tag.order.recno(p), rec))
            return false;
        if (tag.expression.evaluate(rec.constData()) != tag.order.key(p))
            return false;
    }
    return true;
}

bool SharedTable::sampleTag(const IndexTag& tag) const
{
    // The first and the last entry must be the keys of their records.
    const std::uint32_t n = recordCount();
    const IndexOrder::Pos ends[2] = {tag.order.first(), tag.order.last()};
    if (tag.order.failed())
        return false;
    QByteArray rec;
    for (const auto& p : ends) {
        if (!p.valid())
            return n == 0;
        const std::uint32_t r = tag.order.recno(p);
        if (r < 1 || r > n || !readRecord(r, rec) || tag.expression.evaluate(rec.constData()) != tag.order.key(p))
            return false;
    }
    return !tag.order.failed();
}

bool SharedTable::leaveIndexFile(QString* error)
{
    if (m_indexPath.isEmpty() || m_tags.empty() || !isWritable() || (!m_indexDirty && !m_tagsChanged))
        return true;
    // Tags built and keys changed under it would go with its tags: the file
    // would lack the tags, or be trusted with keys the records no longer
    // hold. Written as a close writes it; while commits are held (or one
    // was refused) it is marked instead, to be built again at its next load:
    // keys of records not committed may be in it. Tags built meanwhile are
    // written into it first, so that the rebuild knows them.
    if (m_holds == 0 && !m_refused)
        return commit(error);
    if (m_tagsChanged)
        return writeIndexFile(error);
    return !QFile::exists(m_indexPath) || markUnsaved(m_indexPath, nullptr, true, error);
}

bool SharedTable::loadIndex(const QString& cdxPath, QString* error, QString* report)
{
    syncKeys();
    if (m_indexPath == cdxPath && (!m_tags.empty() || !QFile::exists(cdxPath)))
        return !m_tags.empty();
    if (m_indexPath != cdxPath && !leaveIndexFile(error))
        return false;
    // Only the directory and the tag headers are read; the trees' pages
    // follow when a search or walk reaches them.
    auto pages = std::make_shared<CdxPageFile>();
    QString why;
    quint32 stamp = 0;
    std::optional<std::vector<CdxPageFile::TagHeader>> heads;
    if (pages->open(cdxPath, isWritable(), &why))
        heads = pages->readTags(&why, &stamp);
    if (!heads) {
        setError(error, QStringLiteral("Die Indexdatei %1 ist beschädigt: %2").arg(cdxPath, why));
        return false;
    }
    // Written while records were changed and never brought up to date; or
    // the open put a stopped commit back (or kept one) and could not mark
    // the index for it, so its clean stamp may be the stopped commit's.
    const bool unsaved = stamp == UnsavedStamp || m_file.restoredAtOpen();
    // We stamp our files with the record count: one of ours in step with
    // the table. Any other file is read and checked whole once.
    // (The records on disk: appended ones still held are not in the file.)
    const bool ours = !unsaved && stamp == m_file.recordCount();
    std::optional<std::vector<CdxTag>> whole;
    if (!unsaved && !ours) {
        whole = CdxFile::read(cdxPath, &why, &fields());
        if (whole && whole->size() != heads->size())
            whole.reset();
    }
    const bool rebuildAll = unsaved || (!ours && !whole);
    std::vector<std::unique_ptr<IndexTag>> tags;
    std::vector<bool> fromFile; // of each tag: its keys are the file's
    bool rebuilt = rebuildAll;
    bool rewrite = false;
    for (std::size_t i = 0; i < heads->size(); ++i) {
        const CdxPageFile::TagHeader& head = (*heads)[i];
        QString exprError;
        auto expr = KeyExpression::compile(head.expression, fields(), &exprError);
        if (!expr) {
            setError(error, QStringLiteral("Die Indexdatei %1 passt nicht zur Tabelle: %2").arg(cdxPath, exprError));
            return false;
        }
        auto tag = std::make_unique<IndexTag>();
        tag->name = head.name;
        tag->storedName = storedTagName(head.name);
        tag->expression = *expr;
        tag->order = IndexOrder(expr->keyLength());
        tag->descending = head.descending;
        setMask(*tag);
        const int keyLen = expr->keyLength();
        bool fits = !rebuildAll && head.keyLength == keyLen;
        if (fits && ours) {
            // The stamps say the file is in step: each tag is compared with
            // its records when a cursor first uses it.
            tag->order = IndexOrder::paged(pages, head.header, head.root, keyLen, expr->isNumeric() ? '\0' : ' ');
            tag->checked = false;
        } else if (fits) {
            CdxTag& def = (*whole)[i];
            fits = def.numeric == expr->isNumeric();
            if (fits) {
                const int width = tag->order.entryWidth();
                std::vector<char> flat(def.entries.size() * width);
                char* e = flat.data();
                for (const auto& ie : def.entries) {
                    std::memcpy(e, ie.key.constData(), size_t(qMin(int(ie.key.size()), keyLen)));
                    if (ie.key.size() < keyLen)
                        std::memset(e + ie.key.size(), expr->isNumeric() ? 0 : ' ', size_t(keyLen - ie.key.size()));
                    e[keyLen] = char(ie.recno >> 24);
                    e[keyLen + 1] = char(ie.recno >> 16);
                    e[keyLen + 2] = char(ie.recno >> 8);
                    e[keyLen + 3] = char(ie.recno);
                    e += width;
                }
                const std::size_t count = def.entries.size();
                def.entries.clear();
                tag->order.assign(std::move(flat));
                fits = validTag(*tag, count);
            }
            if (fits) {
                // Checked whole: from now on its pages serve it, unless the
                // file keeps it in another order (then it is written anew).
                IndexOrder paged = IndexOrder::paged(pages, head.header, head.root, keyLen, expr->isNumeric() ? '\0' : ' ');
                const auto a = tag->order.first(), b = paged.first();
                if (a.valid() == b.valid() && !paged.failed()
                    && (!a.valid() || std::memcmp(tag->order.entry(a), paged.entry(b), size_t(tag->order.entryWidth())) == 0))
                    tag->order = std::move(paged);
                else
                    rewrite = true;
            }
        }
        if (!fits) {
            tag->order = IndexOrder(keyLen);
            bool stopped = false;
            if (!buildOrder(*tag, {}, &stopped)) {
                setError(error, QStringLiteral("Die Indexdatei %1 kann nicht aufgebaut werden").arg(cdxPath));
                return false;
            }
            rebuilt = true;
        }
        fromFile.push_back(fits);
        tags.push_back(std::move(tag));
    }
    // Records changed or appended while no tag was loaded are held with no
    // old keys kept (see putRecord): the tags read from the file take
    // their keys now. Tags built here read the held records already.
    bool heldKeys = false;
    if (!m_pool.empty()) {
        QByteArray old(recordLength(), '\0');
        for (const std::uint32_t recno : m_pool.recnos()) {
            const char* now = m_pool.find(recno);
            const bool onDisk = recno <= m_file.recordCount() && m_file.readRecord(recno, old.data());
            for (std::size_t i = 0; i < tags.size(); ++i) {
                if (!fromFile[i])
                    continue;
                IndexOrder& order = tags[i]->order;
                const QByteArray key = tags[i]->expression.evaluate(now);
                if (onDisk) {
                    const QByteArray before = tags[i]->expression.evaluate(old.constData());
                    if (before == key)
                        continue;
                    order.remove(before, recno);
                }
                order.insert(key, recno);
                heldKeys = true;
            }
        }
    }
    m_tags = std::move(tags);
    m_tagGeneration = nextTagGeneration();
    m_indexPath = cdxPath;
    // An index file loaded under the name as written needs no search of its folder.
    if (m_siblingIndex.isEmpty() && cdxPath == DbfFile::siblingIndexName(m_path))
        m_siblingIndex = cdxPath;
    if (cdxPath == siblingIndex())
        m_siblingMarked = false; // in step again once saved
    syncOrMarkPages(m_pages); // the file left
    m_pages = pages;
    m_indexed.clear();
    m_indexDirty = heldKeys;
    m_tagsChanged = rewrite;
    if (m_markedPath == cdxPath && unsaved)
        m_markedStamp = UnsavedStamp;
    if (rebuilt) {
        if (report)
            *report = unsaved ? QStringLiteral("Die Indexdatei %1 war nach einem Abbruch nicht auf dem Stand der "
                                               "Tabelle und wurde neu aufgebaut").arg(cdxPath)
                              : QStringLiteral("Die Indexdatei %1 passte nicht zur Tabelle und wurde neu aufgebaut").arg(cdxPath);
        m_indexDirty = true;
        m_tagsChanged = true;
        // Saving writes the records first: changes not committed yet, or
        // held, wait for their commit, and the file is written with it.
        if (!holdsChanges())
            saveIndex(nullptr);
    } else if (rewrite) {
        m_indexDirty = true;
    }
    return true;
}

bool SharedTable::useIndexFile(const QString& cdxPath, QString* error)
{
    if (cdxPath != m_indexPath) {
        if (!leaveIndexFile(error))
            return false;
        // The table's own index file is marked again at the next change
        // under another one: it may have been written meanwhile.
        m_siblingMarked = false;
        m_tags.clear();
        m_tagGeneration = nextTagGeneration();
        m_indexPath.clear();
        m_indexDirty = false;
        if (QFile::exists(cdxPath)) {
            QString report;
            if (!loadIndex(cdxPath, error, &report))
                return false;
        }
        m_indexPath = cdxPath;
    } else if (!m_indexDirty && !QFile::exists(cdxPath)) {
        // The file was erased under us: its tags are gone with it.
        m_tags.clear();
        m_tagGeneration = nextTagGeneration();
    }
    return true;
}

std::unique_ptr<IndexTag> SharedTable::newTag(const QString& name, const QString& expression, QString* error) const
{
    if (storedTagName(name.trimmed()).isEmpty()) {
        setError(error, QStringLiteral("Kein Name für den Index"));
        return nullptr;
    }
    QString why;
    auto expr = KeyExpression::compile(expression, fields(), &why);
    if (!expr) {
        setError(error, QStringLiteral("Ungültiger Indexausdruck %1: %2").arg(expression, why));
        return nullptr;
    }
    auto tag = std::make_unique<IndexTag>();
    tag->name = name.trimmed();
    tag->storedName = storedTagName(tag->name);
    tag->expression = *expr;
    tag->order = IndexOrder(expr->keyLength());
    setMask(*tag);
    return tag;
}

bool SharedTable::createTags(const std::vector<std::pair<QString, QString>>& defs, const QString& cdxPath,
                             const std::function<bool(std::uint32_t)>& progress,
                             const std::function<bool()>& keepGoing, QString* error)
{
    std::vector<std::unique_ptr<IndexTag>> made;
    for (const auto& [name, expression] : defs) {
        auto tag = newTag(name, expression, error);
        if (!tag)
            return false;
        // A name given twice: the later one counts, as when built one by one.
        std::erase_if(made, [&](const auto& t) { return t->storedName == tag->storedName; });
        made.push_back(std::move(tag));
    }
    if (made.empty())
        return true;
    // Commits held for work that must reach the disk whole are not written
    // for new tags: they are built in memory, and their file is written
    // with that commit.
    if (m_holds > 0) {
        for (const auto& [name, expression] : defs)
            if (!createTag(name, expression, cdxPath, {}, error))
                return false;
        return true;
    }
    m_pending.reset(); // the file is written here
    syncKeys();
    if (!useIndexFile(cdxPath, error))
        return false;
    auto stopped = [&] {
        setError(error, QStringLiteral("Der Aufbau des Index %1 wurde abgebrochen").arg(made.front()->name));
        return false;
    };

    const std::uint32_t n = recordCount();
    const std::size_t tagCount = made.size();

    // The tags in their file order: a new tag takes the place of the old
    // one of its name, the others follow the existing ones.
    struct Slot {
        IndexTag* existing = nullptr;
        std::size_t fresh = 0; // index into the new tags
    };
    std::vector<Slot> plan;
    std::vector<bool> placed(tagCount, false);
    for (const auto& t : m_tags) {
        Slot s{t.get(), 0};
        for (std::size_t k = 0; k < tagCount; ++k)
            if (made[k]->storedName == t->storedName) {
                s = {nullptr, k};
                placed[k] = true;
            }
        plan.push_back(s);
    }
    for (std::size_t k = 0; k < tagCount; ++k)
        if (!placed[k])
            plan.push_back({nullptr, k});
    std::vector<std::size_t> freshOrder; // the new tags in the order they are written
    for (const Slot& s : plan)
        if (!s.existing)
            freshOrder.push_back(s.fresh);

    repairFailedTags();
    // The records on disk: the builders read them from the file, and the
    // clean stamp of the new file vouches for them.
    if (!writeRecords(true, error) || !endWrite(error))
        return false;
    // A journal of no change guards the file being written: an open after
    // a stop finds it and removes what is left of that file.
    if (isWritable() && (!m_file.beginJournal(error) || !m_file.syncJournal()))
        return false;
    struct JournalEnd {
        DbfFile& file;
        ~JournalEnd() { file.endJournal(); }
    } journalEnd{m_file};

    // Each new tag: its keys in record order, then sorted, then its tree
    // laid out, in buffers that serve tag after tag and build after build.
    // Large tables build several tags side by side on worker threads while
    // this thread reports progress and writes the trees in file order.
    constexpr std::uint32_t Chunk = 2048;
    // Every record is on disk now: the builders read them straight from
    // the file's mapping where it covers them all.
    const char* mapped = m_pool.empty() ? mappedRecords(m_file, n) : nullptr;
    const std::size_t len = std::size_t(recordLength());
    const bool inlineBuild = std::size_t(n) * freshOrder.size() < 400000 || freshOrder.size() < 2;
    bool progressStop = false;
    TreeRing* ring = nullptr;
    // The tree of tag `k` laid out in `tree`; false when the records cannot
    // be read or the build is stopped.
    auto build = [&](TagBuilder& b, std::size_t k, CdxTree& tree) {
        const IndexTag& tag = *made[k];
        const int keyLen = tag.order.keyLength();
        const std::size_t width = std::size_t(tag.order.entryWidth());
        b.keys.resize(std::size_t(n) * width);
        for (std::uint32_t first = 1; first <= n; first += Chunk) {
            if (ring->halted())
                return false;
            const std::uint32_t count = qMin(Chunk, n - first + 1);
            const char* records = mapped ? mapped + std::size_t(first - 1) * len : nullptr;
            if (!records) {
                b.chunk.resize(std::size_t(count) * len);
                if (!readChunk(first, count, b.chunk.data()))
                    return false;
                records = b.chunk.data();
            }
            keysInto(tag.expression, records, len, first, count, b.keys.data() + std::size_t(first - 1) * width);
            if (!progress)
                continue;
            if (inlineBuild) {
                if (!progress(count)) {
                    progressStop = true;
                    return false;
                }
                continue;
            }
            ring->tell(count);
        }
        b.sorted.resize(std::size_t(n) * width);
        sortEntriesInto(b.keys.data(), n, int(width), b.items, b.spare, b.sorted.data());
        tree.build(keyLen, tag.expression.isNumeric(), b.sorted.data(), n);
        return !ring->halted();
    };

    const std::size_t workerCount =
        inlineBuild ? 0
                    : std::min<std::size_t>({std::size_t(std::min(cores(), 4u)),
                                             freshOrder.size()});
    TreeRing trees(freshOrder.size(), workerCount,
                   [&](std::size_t j, TagBuilder& b, CdxTree& tree) { return build(b, freshOrder[j], tree); });
    ring = &trees;
    trees.start();

    CdxWriter out(cdxPath);
    std::vector<char> entries; // an existing tag's entries
    std::size_t position = 0;  // in freshOrder
    for (const Slot& s : plan) {
        const IndexTag& t = s.existing ? *s.existing : *made[s.fresh];
        if (keepGoing && !keepGoing())
            return stopped();
        const CdxTag c = cdxTagOf(t);
        const std::size_t width = std::size_t(c.keyLength) + 4;
        entries.clear();
        if (!s.existing) {
            const std::size_t j = position++;
            // The blocks of keys made meanwhile are told as they come.
            CdxTree* tree = nullptr;
            if (!trees.take(j, [&](std::uint64_t news) { return !progress || progress(std::uint32_t(news)); }, &tree)
                || progressStop)
                return stopped();
            if (!tree) {
                setError(error, QStringLiteral("Der Index %1 kann nicht aufgebaut werden").arg(t.name));
                return false;
            }
            const bool added = out.addTag(c, *tree);
            trees.written(j);
            if (!added) {
                setError(error, out.error());
                return false;
            }
            continue;
        }
        appendEntries(t, entries);
        if (!out.addTag(c, entries.data(), entries.size() / width)) {
            setError(error, out.error());
            return false;
        }
    }
    trees.stop();
    if (keepGoing && !keepGoing())
        return stopped();
    hookAt(HookPoint::TagsWritten);
    // Marked unsaved until its pages serve the tags here (see saveIndex).
    if (!out.finish(UnsavedStamp)) {
        setError(error, out.error());
        return false;
    }

    std::vector<std::unique_ptr<IndexTag>> now;
    std::vector<IndexTag*> fresh; // their keys are only in the file
    for (const Slot& s : plan) {
        if (!s.existing) {
            fresh.push_back(made[s.fresh].get());
            now.push_back(std::move(made[s.fresh]));
            continue;
        }
        for (auto& t : m_tags)
            if (t.get() == s.existing)
                now.push_back(std::move(t));
    }
    m_tags = std::move(now);
    m_tagGeneration = nextTagGeneration();
    m_indexDirty = false;
    m_tagsChanged = false;
    // The tags now live in the file's pages; the new ones of a file that
    // cannot be read back are built from the records instead.
    if (!readBackPages()) {
        bool built = true;
        for (IndexTag* t : fresh) {
            bool halted = false;
            if (!buildOrder(*t, {}, &halted)) {
                setError(error, QStringLiteral("Der Index %1 kann nicht aufgebaut werden").arg(t->name));
                std::erase_if(m_tags, [t](const auto& kept) { return kept.get() == t; });
                m_tagGeneration = nextTagGeneration();
                built = false;
            }
        }
        return built;
    }
    stampClean();
    return true;
}

bool SharedTable::createTag(const QString& name, const QString& expression, const QString& cdxPath,
                            const std::function<QVariant()>& eval, QString* error)
{
    auto tag = newTag(name, expression, error);
    if (!tag)
        return false;
    syncKeys();
    if (!useIndexFile(cdxPath, error))
        return false;
    // A large table's new tags, one after the other, each added at the end:
    // their file is written meanwhile.
    bool added = recordCount() >= 65536 && isWritable();
    for (const auto& t : m_tags)
        added = added && t->storedName != tag->storedName;
    if (m_pending && (!added || m_pending->path() != cdxPath || !m_pending->covers(m_tags)))
        m_pending.reset();
    const bool pend = added && (m_pending || m_tags.empty());
    std::vector<char> entries;
    bool stopped = false;
    if (!buildOrder(*tag, eval, &stopped, pend ? &entries : nullptr)) {
        setError(error, stopped ? QStringLiteral("Der Aufbau des Index %1 wurde abgebrochen").arg(name)
                                : QStringLiteral("Der Index %1 kann nicht aufgebaut werden").arg(name));
        MemoryOrder::giveBack(std::move(entries));
        return false;
    }
    if (pend) {
        if (!m_pending)
            m_pending = std::make_unique<PendingIndex>(cdxPath);
        m_pending->add(*tag, std::move(entries));
    }
    bool replaced = false;
    for (auto& t : m_tags)
        if (t->storedName == tag->storedName) {
            t = std::move(tag);
            m_tagGeneration = nextTagGeneration();
            replaced = true;
            break;
        }
    if (!replaced)
        m_tags.push_back(std::move(tag));
    m_tagGeneration = nextTagGeneration();
    // Written with the next commit or close, so building a table's tags one
    // after the other writes the file once.
    m_indexDirty = true;
    m_tagsChanged = true;
    return true;
}

bool SharedTable::flushPages(QString* error)
{
    // Every tag's changed pages and the free list, in file order.
    // Many leaves still to encode: the tags' leaves are encoded side by
    // side, on more threads than the builders use, as their writes wait
    // for each other on the file while the encoding goes on. Leaves a
    // batch encoded already are only written: writers side by side mostly
    // wait for each other on the file, so one per so many pages.
    constexpr std::size_t PagesPerWriter = 8192;
    std::size_t changed = 0, toEncode = 0;
    for (const auto& t : m_tags) {
        changed += t->order.changedPages();
        toEncode += t->order.pagesToEncode();
    }
    const std::size_t threads =
        toEncode >= 2048 ? tagThreads(m_tags.size(), true)
                         : std::clamp((changed + PagesPerWriter - 1) / PagesPerWriter, std::size_t(1),
                                      tagThreads(m_tags.size(), true));
    // Side by side, no tag's write may carry another's page as it was.
    if (threads > 1)
        for (const auto& t : m_tags)
            t->order.markPending();
    eachTag(m_tags.size(), threads, [&](std::size_t t) { return m_tags[t]->order.changedPages(); },
            [&](std::size_t t, std::size_t) { m_tags[t]->order.stageChanges(); });
    if (threads > 1 && m_pages)
        m_pages->clearPending();
    if (m_pages && !m_pages->writeStaged(error))
        return false;
    for (const auto& t : m_tags)
        if (t->order.failed()) {
            setError(error, t->order.error());
            return false;
        }
    return true;
}

void SharedTable::checkTag(IndexTag& tag, QString* report)
{
    if (tag.checked)
        return;
    tag.checked = true;
    if (sampleTag(tag))
        return;
    tag.order = IndexOrder(tag.expression.keyLength());
    bool stopped = false;
    if (!buildOrder(tag, {}, &stopped))
        return;
    m_indexDirty = true;
    m_tagsChanged = true;
    if (report)
        *report = QStringLiteral("Der Index %1 in %2 passte nicht zur Tabelle und wurde neu aufgebaut")
                      .arg(tag.name, m_indexPath);
}

bool SharedTable::reopenPages(QString* error)
{
    auto pages = std::make_shared<CdxPageFile>();
    QString why;
    std::optional<std::vector<CdxPageFile::TagHeader>> heads;
    if (pages->open(m_indexPath, isWritable(), &why))
        heads = pages->readTags(&why, nullptr);
    if (!heads || heads->size() != m_tags.size()) {
        setError(error, QStringLiteral("Die Indexdatei %1 kann nicht gelesen werden: %2").arg(m_indexPath, why));
        return false;
    }
    for (std::size_t i = 0; i < m_tags.size(); ++i) {
        IndexTag& t = *m_tags[i];
        const auto& h = (*heads)[i];
        t.order = IndexOrder::paged(pages, h.header, h.root, t.expression.keyLength(),
                                    t.expression.isNumeric() ? '\0' : ' ');
        t.checked = true; // just written from these entries
    }
    // Pages of another file are of a file left for this new one; those of
    // the same name, of the file it replaced.
    if (m_pages && m_pages->path() != m_indexPath)
        syncOrMarkPages(m_pages);
    else
        syncIndexPages(m_pages);
    m_pages = pages;
    return true;
}

bool SharedTable::writeIndexFile(QString* error)
{
    // Tag by tag in file order. The trees of tags held in memory are laid
    // out side by side on worker threads; those living in the old file's
    // pages are read here, through one buffer kept from tag to tag.
    std::vector<const IndexTag*> inMemory;
    for (const auto& t : m_tags)
        if (!t->order.isPaged())
            inMemory.push_back(t.get());
    const std::size_t workerCount =
        std::size_t(recordCount()) * inMemory.size() >= 400000 && inMemory.size() > 1
            ? std::min<std::size_t>(std::min(cores(), 4u), inMemory.size())
            : 0;
    TreeRing trees(inMemory.size(), workerCount, [&](std::size_t j, TagBuilder& b, CdxTree& tree) {
        const IndexTag& t = *inMemory[j];
        b.sorted.clear();
        appendEntries(t, b.sorted);
        const int keyLen = t.expression.keyLength();
        // Entries out of order stay in the tree's verdict, which the writer reports.
        tree.build(keyLen, t.expression.isNumeric(), b.sorted.data(), b.sorted.size() / (std::size_t(keyLen) + 4));
        return true;
    });
    trees.start();
    CdxWriter out(m_indexPath);
    std::vector<char> entries;
    std::size_t position = 0; // in inMemory
    for (const auto& t : m_tags) {
        const CdxTag c = cdxTagOf(*t);
        if (t->order.isPaged()) {
            entries.clear();
            appendEntries(*t, entries);
            if (!out.addTag(c, entries.data(), entries.size() / (std::size_t(c.keyLength) + 4)))
                break;
            continue;
        }
        const std::size_t j = position++;
        CdxTree* tree = nullptr;
        trees.take(j, {}, &tree);
        const bool added = out.addTag(c, *tree);
        trees.written(j);
        if (!added)
            break;
    }
    trees.stop();
    if (out.finish(UnsavedStamp))
        return true;
    setError(error, QStringLiteral("Die Indexdatei %1 kann nicht geschrieben werden: %2").arg(m_indexPath, out.error()));
    return false;
}

bool SharedTable::readBackPages()
{
    QString unread;
    if (reopenPages(&unread))
        return true;
    // The file stays stamped unsaved, built again at its next load; the
    // tags go on as they are, and the next commit or the close writes it again.
    qWarning("%s", qPrintable(unread));
    m_indexDirty = true;
    m_tagsChanged = true;
    return false;
}

bool SharedTable::saveIndex(QString* error)
{
    if (m_indexPath.isEmpty())
        return true;
    syncKeys();
    repairFailedTags();
    // The clean stamp below vouches for the records on disk; the journal
    // is on the disk before any index page is.
    if (!writeRecords(true, error) || !beginWrite(error))
        return false;
    if (!m_file.syncJournal()) {
        setError(error, QStringLiteral("Das Journal %1 kann nicht geschrieben werden: %2")
                            .arg(DbfFile::journalPath(m_path), QString::fromLocal8Bit(std::strerror(errno))));
        undoWrite();
        return false;
    }
    bool whole = m_tagsChanged;
    for (const auto& t : m_tags)
        whole = whole || !t->order.isPaged();
    if (!whole) {
        // Only changed pages are written, then the clean stamp.
        if (!flushPages(error)) {
            undoWrite();
            return false;
        }
        // The table's own index file is marked by an open that puts a
        // stopped commit back; another one is not known there, so its
        // clean stamp waits until the commit is whole.
        const bool own = m_indexPath == siblingIndex();
        if (own)
            stampClean();
        m_indexDirty = false;
        if (!endWrite(error))
            return false;
        // Its pages on the disk before the stamp that vouches for them;
        // else it stays marked, also through commits that change no key.
        if (!own) {
            if (syncIndexPages(m_pages))
                stampClean();
            else if (m_markedPath == m_indexPath)
                m_markedStamp = UnsavedStamp;
        }
        return true;
    }
    // A new file is written marked unsaved, and stamped clean once the
    // commit is whole: one renamed into place before a stop, or whose
    // folder entry the disk refused, is never trusted with keys of a
    // commit that was put back.
    auto written = [&] {
        m_indexDirty = false;
        m_tagsChanged = false;
        if (!endWrite(error))
            return false;
        hookAt(HookPoint::IndexReplaced);
        // The tags now live in the file's pages (read there also when the
        // table closes: its mapping is kept for the next open). The commit
        // is on the disk already, whether the file can be read back or not.
        if (readBackPages())
            stampClean();
        return true;
    };
    // The file written while the tags were created, if it holds them as they are.
    if (const auto pending = std::move(m_pending);
        pending && pending->path() == m_indexPath && pending->covers(m_tags) && pending->finish(UnsavedStamp, nullptr))
        return written();
    if (!writeIndexFile(error)) {
        undoWrite();
        return false;
    }
    return written();
}

} // namespace table
