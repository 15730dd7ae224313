#include "platform/table/indexorder.h"
#include "platform/table/cdxbytes.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>

namespace table {

namespace {

using namespace cdx;

// Clean pages kept per tag; beyond that the clean ones are dropped.
constexpr std::size_t CachedPages = 2048;
// Buffers with room for a full leaf kept for the next changes.
constexpr std::size_t RoomyKept = 64;
// Entry buffers of packed leaves kept for the next leaves decoded.
constexpr std::size_t BuffersKept = 16;
// The most entries a leaf of ours holds (three bytes per entry at least).
constexpr int MaxLeafEntries = (CdxPageSize - LeafHeader) / 3 + 1;


IndexOrder::Pos fromMemory(MemoryOrder::Pos p)
{
    return p.valid() ? IndexOrder::Pos{p.block, p.index} : IndexOrder::Pos{};
}
MemoryOrder::Pos toMemory(IndexOrder::Pos p)
{
    return p.valid() ? MemoryOrder::Pos{int(p.node), p.index} : MemoryOrder::Pos{};
}

// What entry() answers for a page that could not be read: no pointer into nothing.
const char* noEntry()
{
    static const char zeros[512] = {};
    return zeros;
}

} // namespace

IndexOrder::IndexOrder(int keyLength)
    : m_keyLength(keyLength), m_width(keyLength + 4), m_memory(keyLength), m_version(nextVersion())
{
}

quint64 IndexOrder::nextVersion()
{
    // Across all orders, so a tag replaced by a new order never repeats a version.
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// Pages of closed orders, for the next order of the same tag in this
// process: a table is opened and closed again and again within a session,
// and a page decoded once then costs a comparison instead of a decode and
// fresh memory. An order's pages are kept together and handed over whole
// to the next order of the tag, so finding one is a lookup in that order's
// own map. A kept page is taken only while the file holds exactly the
// bytes it was decoded from, so a write since, through any handle or
// process, makes it miss.
struct IndexOrder::KeptPages {
    struct Tag {
        quint64 device, inode;
        quint32 header;
        bool operator==(const Tag&) const = default;
    };
    struct TagHash {
        std::size_t operator()(const Tag& t) const
        {
            const quint64 h = t.inode * 0x9E3779B97F4A7C15ull + quint64(t.header) * 0xC2B2AE3D27D4EB4Full + t.device;
            return std::size_t(h ^ (h >> 29));
        }
    };
    struct Group {
        Tag tag;
        int keyLength;
        char pad;
        Nodes nodes;
    };
    // Across all tags; beyond that the oldest groups go whole.
    static constexpr std::size_t MaxPages = 4096;

    std::mutex lock;
    std::list<Group> groups; // oldest first
    std::unordered_map<Tag, std::list<Group>::iterator, TagHash> byTag;
    std::size_t pages = 0;

    static KeptPages& instance()
    {
        static auto* kept = new KeptPages; // never destroyed: orders may close during exit
        return *kept;
    }

    // The group of `tag` taken out (the lock held); empty when none is kept.
    std::optional<Group> take(const Tag& tag)
    {
        const auto at = byTag.find(tag);
        if (at == byTag.end())
            return std::nullopt;
        Group g = std::move(*at->second);
        groups.erase(at->second);
        byTag.erase(at);
        pages -= g.nodes.size();
        return g;
    }
    // `g` kept as the newest (the lock held); pages it replaces or pushes
    // out go to `gone`.
    void put(Group g, std::vector<std::unique_ptr<Node>>& gone)
    {
        if (auto old = take(g.tag)) {
            // Those of the tag kept before stay where the newer order has none.
            for (auto& [off, n] : old->nodes) {
                if (g.nodes.size() < CachedPages && old->keyLength == g.keyLength && old->pad == g.pad
                    && !g.nodes.count(off))
                    g.nodes.emplace(off, std::move(n));
                else
                    gone.push_back(std::move(n));
            }
        }
        pages += g.nodes.size();
        groups.push_back(std::move(g));
        byTag[groups.back().tag] = std::prev(groups.end());
        while (pages > MaxPages && groups.size() > 1) {
            for (auto& entry : groups.front().nodes)
                gone.push_back(std::move(entry.second));
            pages -= groups.front().nodes.size();
            byTag.erase(groups.front().tag);
            groups.pop_front();
        }
    }
};

// Page buffers of a closed order are freed on a thread of their own: a
// close after a large batch of changes holds tens of thousands, and
// freeing them one by one took longer than writing the pages. Its clean
// pages are handed to the kept ones there first, before the frees.
struct IndexOrder::Reaper {
    std::mutex lock;
    std::condition_variable work;
    // An order's buffers as it held them: handing them over moves no node.
    struct Batch {
        Nodes nodes;
        std::vector<std::unique_ptr<Node>> spare, roomy, gone;
        std::vector<Nodes::node_type> handles;
        // The file and tag whose clean pages are kept first (inode 0: none).
        quint64 device = 0, inode = 0;
        quint32 header = 0;
        int keyLength = 0;
        char pad = ' ';
    };
    std::vector<Batch> queue;
    bool running = false;
    bool freeing = false; // a batch taken from the queue is being freed
    std::condition_variable idle;
    // Files whose clean pages are not kept yet, once per batch: an order of
    // such a file opened meanwhile waits for them before it decodes a page
    // anew. Orders of other files need not wait.
    std::vector<std::pair<quint64, quint64>> keeping;
    std::atomic<bool> anyKeeping{false};
    std::condition_variable kept;

    static Reaper& instance()
    {
        static Reaper* reaper = [] {
            auto* r = new Reaper; // never destroyed: orders may close during exit
            // A forked child has no such thread and must not find the lock held.
            pthread_atfork([] { instance().lock.lock(); }, [] { instance().lock.unlock(); },
                           [] {
                               instance().lock.unlock();
                               new (&instance().work) std::condition_variable;
                               new (&instance().idle) std::condition_variable;
                               new (&instance().kept) std::condition_variable;
                               instance().freeing = false;
                               instance().running = false;
                               // A batch the parent's thread was keeping never ends here.
                               auto& keeping = instance().keeping;
                               keeping.clear();
                               for (const Batch& b : instance().queue)
                                   if (b.inode != 0)
                                       keeping.emplace_back(b.device, b.inode);
                               instance().anyKeeping = !keeping.empty();
                           });
            return r;
        }();
        return *reaper;
    }

    void take(Batch batch)
    {
        {
            const std::lock_guard guard(lock);
            if (batch.inode != 0) {
                keeping.emplace_back(batch.device, batch.inode);
                anyKeeping = true;
            }
            queue.push_back(std::move(batch));
            if (!running) {
                running = true;
                std::thread([this] { run(); }).detach();
            }
        }
        work.notify_one();
    }

    void run()
    {
        std::unique_lock guard(lock);
        for (;;) {
            work.wait(guard, [this] { return !queue.empty(); });
            auto batch = std::move(queue);
            queue.clear();
            freeing = true;
            guard.unlock();
            for (Batch& b : batch)
                if (b.inode != 0) {
                    keepPages(b.device, b.inode, b.header, b.keyLength, b.pad, b.nodes, b.gone);
                    guard.lock();
                    if (auto it = std::find(keeping.begin(), keeping.end(), std::pair{b.device, b.inode});
                        it != keeping.end())
                        keeping.erase(it);
                    anyKeeping = !keeping.empty();
                    guard.unlock();
                    kept.notify_all();
                }
            batch.clear();
            guard.lock();
            freeing = false;
            if (queue.empty())
                idle.notify_all();
        }
    }

    // Until the pages of the file's orders closed before are kept.
    void waitKept(quint64 device, quint64 inode)
    {
        if (!anyKeeping)
            return;
        std::unique_lock guard(lock);
        kept.wait(guard, [&] {
            return !running || std::find(keeping.begin(), keeping.end(), std::pair{device, inode}) == keeping.end();
        });
    }

    void waitIdle()
    {
        std::unique_lock guard(lock);
        idle.wait(guard, [this] { return !running || (queue.empty() && !freeing); });
    }
};

void IndexOrder::waitForReleasedPages()
{
    Reaper::instance().waitIdle();
}

IndexOrder::~IndexOrder()
{
    releaseNodes();
}

void IndexOrder::releaseNodes()
{
    m_lastOff = CdxNoPage;
    const bool keep = m_file && m_file->inode() != 0 && !m_nodes.empty();
    // A few are kept and freed here; handing them over would cost more.
    if (m_nodes.size() + m_spare.size() + m_roomy.size() + m_handles.size() >= 256) {
        Reaper::Batch batch{std::move(m_nodes), std::move(m_spare), std::move(m_roomy), {}, std::move(m_handles)};
        if (keep) {
            batch.device = m_file->device();
            batch.inode = m_file->inode();
            batch.header = m_header;
            batch.keyLength = m_keyLength;
            batch.pad = m_pad;
        }
        Reaper::instance().take(std::move(batch));
    } else if (keep) {
        std::vector<std::unique_ptr<Node>> gone;
        keepPages(m_file->device(), m_file->inode(), m_header, m_keyLength, m_pad, m_nodes, gone);
    }
    m_nodes.clear();
    m_unchecked = 0;
    m_spare.clear();
    m_roomy.clear();
    m_handles.clear();
    m_buffers.clear();
    m_packedPages = 0;
}

void IndexOrder::keepPages(quint64 device, quint64 inode, quint32 header, int keyLength, char pad,
                           Nodes& nodes,
                           std::vector<std::unique_ptr<Node>>& gone)
{
    for (auto at = nodes.begin(); at != nodes.end();) {
        Node& n = *at->second;
        if (!n.fresh || n.dirty) {
            gone.push_back(std::move(at->second));
            at = nodes.erase(at);
            continue;
        }
        n.unchecked = true;
        ++at;
    }
    if (nodes.empty())
        return;
    KeptPages::Group group{{device, inode, header}, keyLength, pad, std::move(nodes)};
    nodes = Nodes();
    auto& kept = KeptPages::instance();
    const std::lock_guard guard(kept.lock);
    kept.put(std::move(group), gone);
}

void IndexOrder::takeKept() const
{
    m_tookKept = true;
    if (!m_file || m_file->inode() == 0)
        return;
    Reaper::instance().waitKept(m_file->device(), m_file->inode());
    auto& kept = KeptPages::instance();
    std::optional<KeptPages::Group> group;
    {
        const std::lock_guard guard(kept.lock);
        if (kept.groups.empty())
            return;
        group = kept.take({m_file->device(), m_file->inode(), m_header});
    }
    if (!group || group->keyLength != m_keyLength || group->pad != m_pad)
        return; // the tag was made anew since: its pages are decoded anew
    if (m_nodes.empty()) {
        m_nodes.swap(group->nodes);
        m_unchecked = m_nodes.size();
        return;
    }
    for (auto it = group->nodes.begin(); it != group->nodes.end();) {
        if (m_nodes.count(it->first)) {
            ++it;
        } else {
            m_nodes.insert(group->nodes.extract(it++));
            ++m_unchecked;
        }
    }
}

bool IndexOrder::confirmKept(quint32 off, Node& n) const
{
    // Compared with the mapping as it stands, else with the page read now.
    char page[CdxPageSize];
    const char* bytes = m_file->mapped(off);
    if (!bytes && !m_file->read(off, page))
        return false;
    if (!bytes)
        bytes = page;
    if (bool(n.attr & 1) != (off == m_root) || std::memcmp(n.page, bytes, CdxPageSize) != 0)
        return false; // written since: decoded anew
    n.unchecked = false;
    --m_unchecked;
    n.forChange = m_holding;
    n.counted = false;
    n.unchanged = n.unchangedTail = n.leaf() ? n.count : 0;
    return true;
}

IndexOrder IndexOrder::paged(std::shared_ptr<CdxPageFile> file, quint32 header, quint32 root, int keyLength, char pad)
{
    IndexOrder o(keyLength);
    o.m_file = std::move(file);
    o.m_header = header;
    o.m_root = root;
    o.m_pad = pad;
    return o;
}

void IndexOrder::fail(const QString& why) const
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("Indexdatei %1 ist beschädigt: %2").arg(m_file ? m_file->path() : QString(), why);
}

void IndexOrder::trim() const
{
    // Changed pages stay until they are written and do not count, nor
    // do kept ones not reached yet.
    if (m_holding || m_nodes.size() - m_unchecked < m_dirty.size() + CachedPages)
        return;
    m_lastOff = CdxNoPage;
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        if (it->second->dirty) {
            ++it;
            continue;
        }
        dropNode(it++);
    }
}

std::size_t IndexOrder::roomBytes() const
{
    return std::size_t(MaxLeafEntries) * std::size_t(m_width);
}

void IndexOrder::keepSpare(std::unique_ptr<Node> n) const
{
    if (n->data.capacity() >= roomBytes()) {
        if (m_roomy.size() < RoomyKept)
            m_roomy.push_back(std::move(n));
    } else if (m_spare.size() < CachedPages) {
        m_spare.push_back(std::move(n));
    }
}

std::unique_ptr<IndexOrder::Node> IndexOrder::spareNode(bool roomy) const
{
    // A change takes a buffer that fits any leaf, so a session of changes
    // keeps reusing the same few; a walk takes one of the page's size.
    auto& from = roomy && !m_roomy.empty() ? m_roomy : m_spare;
    if (from.empty())
        return std::make_unique<Node>();
    auto n = std::move(from.back());
    from.pop_back();
    n->attr = 0;
    n->left = n->right = CdxNoPage;
    n->count = 0;
    n->data.clear(); // keeps its room
    n->dirty = false;
    n->counted = false;
    n->forChange = false;
    n->fresh = false;
    n->packed = false;
    n->unchanged = 0;
    n->unchangedTail = 0;
    n->unchecked = false;
    return n;
}

void IndexOrder::dropNode(quint32 off) const
{
    if (auto it = m_nodes.find(off); it != m_nodes.end())
        dropNode(it);
}

void IndexOrder::dropNode(Nodes::iterator it) const
{
    if (m_lastOff == it->first)
        m_lastOff = CdxNoPage;
    if (it->second->unchecked)
        --m_unchecked;
    auto handle = m_nodes.extract(it);
    keepSpare(std::move(handle.mapped()));
    m_handles.push_back(std::move(handle));
}

void IndexOrder::markDirty(quint32 off, Node* n)
{
    if (n->dirty)
        return;
    n->dirty = true;
    n->fresh = false;
    m_dirty.push_back(off);
}

IndexOrder::Node* IndexOrder::node(quint32 off) const
{
    if (off == m_lastOff) {
        if (!m_holding)
            m_lastNode->forChange = false;
        return m_lastNode;
    }
    if (!m_tookKept)
        takeKept();
    auto it = m_nodes.find(off);
    if (it != m_nodes.end()) {
        if (!it->second->unchecked || confirmKept(off, *it->second)) {
            if (it->second->packed && !unpack(off, *it->second))
                return nullptr;
            m_lastOff = off;
            m_lastNode = it->second.get();
            if (!m_holding)
                m_lastNode->forChange = false;
            return m_lastNode;
        }
        dropNode(it);
    }
    if (failed())
        return nullptr;
    trim();
    char page[CdxPageSize];
    // A page to decode is copied first, so its bytes cannot change under the decoder.
    const char* mapped = m_file->mapped(off);
    if (off < CdxHeaderSize || off % CdxPageSize != 0 || (!mapped && !m_file->read(off, page))) {
        fail(QStringLiteral("Knoten an ungültiger Position %1").arg(off));
        return nullptr;
    }
    if (mapped)
        std::memcpy(page, mapped, CdxPageSize);
    auto n = spareNode(m_holding && (get16(page) & 2));
    n->forChange = m_holding;
    n->attr = get16(page);
    n->count = get16(page + 2);
    n->left = get32(page + 4);
    n->right = get32(page + 8);
    if (n->attr > 3 || bool(n->attr & 1) != (off == m_root)) {
        fail(QStringLiteral("Knoten an Position %1 hat falsche Merkmale").arg(off));
        return nullptr;
    }
    if (n->leaf()) {
        // Room for a few more keys, so the first inserts do not move the
        // entries; for a change room for a full leaf, so its buffer serves
        // any leaf of the tag the next time.
        // (Not for a batch of many changes before a commit: its leaves stay
        // in memory until then, and they are more than will be reused.)
        const bool roomy = m_holding && m_dirty.size() < RoomyKept;
        takeBuffer(*n);
        n->data.reserve(roomy ? std::max(roomBytes(), std::size_t(n->count) * std::size_t(m_width))
                              : std::size_t(n->count + 16) * std::size_t(m_width));
        if (!decodeLeaf(page, m_keyLength, m_pad, n->data, &n->count, &n->stored, &n->maxRecno)
            || (n->count == 0 && off != m_root)) {
            fail(QStringLiteral("Blatt an Position %1 ist beschädigt").arg(off));
            return nullptr;
        }
        // Counted by the decoder for a page in our layout; others when a change first needs it.
        n->counted = n->stored >= 0;
        n->unchanged = n->unchangedTail = n->count;
    } else {
        const int stride = m_width + 4;
        if (n->count < 1 || InteriorHeader + n->count * stride > CdxPageSize) {
            fail(QStringLiteral("innerer Knoten an Position %1 hat %2 Einträge").arg(off).arg(n->count));
            return nullptr;
        }
        n->data.assign(page + InteriorHeader, page + InteriorHeader + n->count * stride);
    }
    std::memcpy(n->page, page, CdxPageSize);
    n->fresh = true;
    return adopt(off, std::move(n));
}

IndexOrder::Node* IndexOrder::adopt(quint32 off, std::unique_ptr<Node> n) const
{
    Node* raw = n.get();
    if (m_handles.empty()) {
        m_nodes.emplace(off, std::move(n));
    } else {
        auto handle = std::move(m_handles.back());
        m_handles.pop_back();
        handle.key() = off;
        handle.mapped() = std::move(n);
        m_nodes.insert(std::move(handle));
    }
    m_lastOff = off;
    m_lastNode = raw;
    return raw;
}

void IndexOrder::takeBuffer(Node& n) const
{
    if (n.data.capacity() == 0 && !m_buffers.empty()) {
        n.data.swap(m_buffers.back());
        m_buffers.pop_back();
    }
}

bool IndexOrder::unpack(quint32 off, Node& n) const
{
    takeBuffer(n);
    n.data.reserve(std::size_t(n.count + 16) * std::size_t(m_width));
    int count = 0;
    if (!decodeLeaf(n.page, m_keyLength, m_pad, n.data, &count, &n.stored, &n.maxRecno) || count != n.count) {
        fail(QStringLiteral("Blatt an Position %1 ist beschädigt").arg(off));
        return false;
    }
    n.counted = n.stored >= 0;
    n.packed = false;
    if (n.dirty)
        --m_packedPages;
    return true;
}

bool IndexOrder::encode(quint32 off, const Node& n, char* page) const
{
    // Only the entries from the first change on are encoded again.
    const char* before = n.unchanged > 0 || n.unchangedTail > 0 ? m_file->mapped(off) : nullptr;
    // A counted leaf knows its largest record number: its entries are not all read again.
    return encodeLeaf(n.data.data(), n.count, m_keyLength, m_pad, n.attr, n.left, n.right, page, before,
                      n.unchanged, n.unchangedTail, n.counted ? n.maxRecno : 0);
}

void IndexOrder::pack(quint32 off)
{
    auto it = m_nodes.find(off);
    if (it == m_nodes.end())
        return;
    Node& n = *it->second;
    // One that does not fit is left to the write, which tells.
    if (!n.leaf() || n.packed || !n.dirty || !encode(off, n, n.page))
        return;
    n.packed = true;
    ++m_packedPages;
    if (m_lastOff == off)
        m_lastOff = CdxNoPage;
    n.data.clear();
    if (m_buffers.size() < BuffersKept) {
        m_buffers.emplace_back();
        m_buffers.back().swap(n.data);
    } else {
        std::vector<char>().swap(n.data);
    }
}

quint32 IndexOrder::takeFilePage()
{
    const quint32 off = m_file->allocate();
    dropNode(off); // a freed page of ours taken again
    return off;
}

IndexOrder::Node* IndexOrder::newNode(quint32* off)
{
    *off = m_deferring ? 2 * m_deferred++ + 1 : takeFilePage();
    auto n = spareNode(true);
    Node* raw = n.get();
    m_nodes[*off] = std::move(n);
    markDirty(*off, raw);
    return raw;
}

void IndexOrder::takeDeferredPages()
{
    m_deferring = false;
    if (m_deferred == 0)
        return;
    std::vector<quint32> real(m_deferred);
    for (quint32& at : real)
        at = takeFilePage();
    auto fix = [&](quint32& off) {
        if (off != CdxNoPage && (off & 1))
            off = real[off / 2];
    };
    // Only changed pages can point at new ones.
    const int s = m_width + 4;
    for (quint32& off : m_dirty) {
        auto it = m_nodes.find(off);
        if (it == m_nodes.end())
            continue;
        Node& n = *it->second;
        fix(n.left);
        fix(n.right);
        if (!n.leaf())
            for (int i = 0; i < n.count; ++i) {
                char* child = n.data.data() + std::size_t(i) * std::size_t(s) + std::size_t(m_width);
                quint32 c = get32be(child);
                fix(c);
                put32be(child, c);
            }
    }
    for (quint32& off : m_dirty) {
        if (off == CdxNoPage || !(off & 1))
            continue;
        auto handle = m_nodes.extract(off);
        fix(off);
        if (handle) {
            handle.key() = off;
            m_nodes.insert(std::move(handle));
        }
    }
    fix(m_root);
    m_lastOff = CdxNoPage;
    m_deferred = 0;
    changed();
}

const char* IndexOrder::lastEntry(const Node& n) const
{
    return n.data.data() + std::size_t(n.count - 1) * stride(n);
}

quint32 IndexOrder::childAt(const Node& n, int i, int width)
{
    return get32be(n.data.data() + std::size_t(i) * (width + 4) + width);
}

std::size_t IndexOrder::size() const
{
    if (!isPaged())
        return m_memory.size();
    if (m_size >= 0)
        return std::size_t(m_size);
    std::size_t total = 0;
    Pos p = first();
    quint32 off = p.valid() ? quint32(p.node) : CdxNoPage;
    for (std::size_t guard = 0; off != CdxNoPage && guard < (std::size_t(1) << 24); ++guard) {
        const Node* n = node(off);
        if (!n)
            return total;
        total += std::size_t(n->count);
        off = n->right;
    }
    m_size = qint64(total);
    return total;
}

void IndexOrder::assign(std::vector<char> entries, bool sorted)
{
    m_file.reset();
    m_nodes.clear();
    m_unchecked = 0;
    m_handles.clear();
    m_spare.clear();
    m_roomy.clear();
    m_buffers.clear();
    m_dirty.clear();
    m_packedPages = 0;
    m_lastOff = CdxNoPage;
    m_error.clear();
    changed();
    m_size = -1;
    m_memory = MemoryOrder(m_keyLength);
    m_memory.assign(std::move(entries), sorted);
}

void IndexOrder::clear()
{
    assign({});
}

// ---- searching ----------------------------------------------------------------

template <class Pred>
IndexOrder::Pos IndexOrder::partition(Pred pred) const
{
    quint32 off = m_root;
    for (int depth = 0; depth <= MaxDepth; ++depth) {
        const Node* n = node(off);
        if (!n)
            return {};
        const int s = stride(*n);
        int lo = 0, hi = n->count;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (pred(n->data.data() + std::size_t(mid) * s))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == n->count)
            return {};
        if (n->leaf())
            return {off, lo};
        off = childAt(*n, lo, m_width);
    }
    fail(QStringLiteral("Baum zu tief"));
    return {};
}

IndexOrder::Pos IndexOrder::lowerBound(const char* probe, int len) const
{
    if (!isPaged())
        return fromMemory(m_memory.lowerBound(probe, len));
    len = qMin(len, m_width);
    return partition([&](const char* e) { return std::memcmp(e, probe, size_t(len)) >= 0; });
}

IndexOrder::Pos IndexOrder::upperBound(const char* probe, int len) const
{
    if (!isPaged())
        return fromMemory(m_memory.upperBound(probe, len));
    len = qMin(len, m_width);
    return partition([&](const char* e) { return std::memcmp(e, probe, size_t(len)) > 0; });
}

IndexOrder::Pos IndexOrder::edge(bool last) const
{
    quint32 off = m_root;
    for (int depth = 0; depth <= MaxDepth; ++depth) {
        const Node* n = node(off);
        if (!n || n->count == 0)
            return {};
        if (n->leaf())
            return {off, last ? n->count - 1 : 0};
        off = childAt(*n, last ? n->count - 1 : 0, m_width);
    }
    fail(QStringLiteral("Baum zu tief"));
    return {};
}

IndexOrder::Pos IndexOrder::first() const
{
    return isPaged() ? edge(false) : fromMemory(m_memory.first());
}

IndexOrder::Pos IndexOrder::last() const
{
    return isPaged() ? edge(true) : fromMemory(m_memory.last());
}

IndexOrder::Pos IndexOrder::next(Pos p) const
{
    if (!isPaged())
        return fromMemory(m_memory.next(toMemory(p)));
    const Node* n = p.valid() ? node(quint32(p.node)) : nullptr;
    if (!n)
        return {};
    if (p.index + 1 < n->count)
        return {p.node, p.index + 1};
    const quint32 right = n->right;
    if (right == CdxNoPage)
        return {};
    char before[MaxKeyLength + 4];
    std::memcpy(before, lastEntry(*n), size_t(m_width));
    const Node* m = node(right);
    if (!m)
        return {};
    // Entries rise from leaf to leaf, so a bad link cannot send a walk round in circles.
    if (!m->leaf() || m->count == 0 || std::memcmp(m->data.data(), before, size_t(m_width)) <= 0) {
        fail(QStringLiteral("Blatt an Position %1 passt nicht zu seinem Nachbarn").arg(right));
        return {};
    }
    return {right, 0};
}

IndexOrder::Pos IndexOrder::prev(Pos p) const
{
    if (!isPaged())
        return fromMemory(m_memory.prev(toMemory(p)));
    const Node* n = p.valid() ? node(quint32(p.node)) : nullptr;
    if (!n)
        return {};
    if (p.index > 0)
        return {p.node, p.index - 1};
    const quint32 left = n->left;
    if (left == CdxNoPage)
        return {};
    char after[MaxKeyLength + 4];
    std::memcpy(after, n->data.data(), size_t(m_width));
    const Node* m = node(left);
    if (!m)
        return {};
    if (!m->leaf() || m->count == 0 || std::memcmp(lastEntry(*m), after, size_t(m_width)) >= 0) {
        fail(QStringLiteral("Blatt an Position %1 passt nicht zu seinem Nachbarn").arg(left));
        return {};
    }
    return {left, m->count - 1};
}

const char* IndexOrder::entry(Pos p) const
{
    if (!isPaged())
        return m_memory.entry(toMemory(p));
    const Node* n = node(quint32(p.node));
    if (!n || p.index < 0 || p.index >= n->count || !n->leaf())
        return noEntry();
    return n->data.data() + std::size_t(p.index) * m_width;
}

std::uint32_t IndexOrder::recnoIfCached(Pos p) const
{
    if (!isPaged() || !p.valid())
        return 0;
    const Node* n = p.node == qint64(m_lastOff) ? m_lastNode : nullptr;
    if (!n) {
        auto it = m_nodes.find(quint32(p.node));
        n = it == m_nodes.end() ? nullptr : it->second.get();
    }
    if (!n || n->unchecked || !n->leaf() || n->packed || p.index < 0 || p.index >= n->count)
        return 0;
    return get32be(n->data.data() + std::size_t(p.index) * m_width + m_keyLength);
}

void IndexOrder::appendEntries(std::vector<char>& out) const
{
    if (!isPaged()) {
        m_memory.appendEntries(out);
        return;
    }
    const int width = entryWidth();
    for (Pos p = first(); p.valid(); p = next(p)) {
        const char* e = entry(p);
        out.insert(out.end(), e, e + width);
    }
}

// ---- changing -----------------------------------------------------------------

bool IndexOrder::descend(const char* e, std::vector<Step>& path) const
{
    path.clear();
    quint32 off = m_root;
    for (int depth = 0; depth <= MaxDepth; ++depth) {
        const Node* n = node(off);
        if (!n)
            return false;
        const int s = stride(*n);
        int lo = 0, hi = n->count;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (std::memcmp(n->data.data() + std::size_t(mid) * s, e, size_t(m_width)) >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (n->leaf()) {
            path.push_back({off, lo});
            return true;
        }
        // Past the last key: the entry goes to the end of the last subtree.
        if (lo == n->count)
            lo = n->count - 1;
        path.push_back({off, lo});
        off = childAt(*n, lo, m_width);
    }
    fail(QStringLiteral("Baum zu tief"));
    return false;
}

bool IndexOrder::fits(const Node& n) const
{
    // A leaf's size is kept up to date with each change, not counted again.
    if (n.leaf() && !n.counted)
        return leafBytes(n.data.data(), n.count, m_keyLength, m_pad) <= CdxPageSize;
    if (n.leaf())
        return leafBytesFrom(n.stored, n.count, n.maxRecno, m_keyLength) <= CdxPageSize;
    return InteriorHeader + n.count * (m_width + 4) <= CdxPageSize;
}

void IndexOrder::recount(Node& n) const
{
    n.stored = n.leaf() ? leafStoredBytes(n.data.data(), n.count, m_keyLength, m_pad, &n.maxRecno) : 0;
    n.counted = true;
}

bool IndexOrder::splitNode(quint32 off, std::vector<quint32>& pieces, int fill)
{
    Node* n = node(off);
    if (!n)
        return false;
    const int s = stride(*n);
    std::vector<std::pair<int, int>> ranges; // [begin, end) of each piece
    if (n->leaf()) {
        auto fitsRange = [&](int b, int e) {
            return leafBytes(n->data.data() + std::size_t(b) * s, e - b, m_keyLength, m_pad) <= CdxPageSize;
        };
        const int mid = n->count / 2;
        if (mid > 0 && fitsRange(0, mid) && fitsRange(mid, n->count)) {
            ranges = {{0, mid}, {mid, n->count}};
        } else {
            // Pieces from the left, each as full as `fill` allows (one
            // entry at least), its size counted on entry by entry.
            for (int b = 0; b < n->count;) {
                int e = b, stored = 0;
                quint32 maxRecno = 0;
                for (; e < n->count; ++e) {
                    const char* at = n->data.data() + std::size_t(e) * s;
                    const int more = leafKeyBytes(e > b ? at - s : nullptr, at, m_keyLength, m_pad);
                    const quint32 r = std::max(maxRecno, get32be(at + m_keyLength));
                    if (e > b && leafBytesFrom(stored + more, e - b + 1, r, m_keyLength) > fill)
                        break;
                    stored += more;
                    maxRecno = r;
                }
                ranges.push_back({b, e});
                b = e;
            }
        }
    } else {
        const int cap = (CdxPageSize - InteriorHeader) / s;
        const int k = (n->count + cap - 1) / cap;
        for (int i = 0; i < k; ++i)
            ranges.push_back({n->count * i / k, n->count * (i + 1) / k});
    }
    pieces.assign(1, off);
    const quint16 attr = n->attr & 2; // no piece is the root
    const quint32 oldRight = n->right;
    quint32 prevOff = off;
    Node* prevNode = n;
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        quint32 at = 0;
        Node* m = newNode(&at);
        m->attr = attr;
        m->count = ranges[i].second - ranges[i].first;
        m->data.reserve(std::size_t(m->count + 16) * std::size_t(s));
        m->data.assign(n->data.begin() + std::ptrdiff_t(ranges[i].first) * s,
                       n->data.begin() + std::ptrdiff_t(ranges[i].second) * s);
        m->left = prevOff;
        prevNode->right = at;
        prevOff = at;
        prevNode = m;
        pieces.push_back(at);
    }
    prevNode->right = oldRight;
    n->attr = attr;
    n->count = ranges[0].second;
    n->unchanged = std::min(n->unchanged, n->count);
    n->unchangedTail = 0; // its last entries went to the next piece
    n->data.resize(std::size_t(n->count) * s);
    markDirty(off, n);
    for (quint32 piece : pieces)
        recount(*node(piece));
    if (oldRight != CdxNoPage) {
        Node* r = node(oldRight);
        if (!r)
            return false;
        r->left = prevOff;
        markDirty(oldRight, r);
    }
    return true;
}

bool IndexOrder::unlink(quint32 off)
{
    Node* n = node(off);
    if (!n)
        return false;
    const quint32 left = n->left, right = n->right;
    if (left != CdxNoPage) {
        Node* l = node(left);
        if (!l)
            return false;
        l->right = right;
        markDirty(left, l);
    }
    if (right != CdxNoPage) {
        Node* r = node(right);
        if (!r)
            return false;
        r->left = left;
        markDirty(right, r);
    }
    // Taken again for the next new page of any tag of the file.
    dropNode(off);
    m_file->release(off);
    return true;
}

bool IndexOrder::propagate(std::vector<Step>& path, int level, const std::vector<quint32>& pieces)
{
    const int s = m_width + 4;
    auto entriesOf = [&](const std::vector<quint32>& list, QByteArray& out) {
        out.clear();
        for (quint32 p : list) {
            const Node* c = node(p);
            if (!c)
                return false;
            out.append(lastEntry(*c), m_width);
            char child[4];
            put32be(child, p);
            out.append(child, 4);
        }
        return true;
    };
    QByteArray bytes;
    if (level == 0) {
        std::vector<quint32> top = pieces;
        while (top.size() > 1) {
            // The root split: a new root above the pieces.
            if (!entriesOf(top, bytes))
                return false;
            quint32 at = 0;
            Node* r = newNode(&at);
            r->attr = 0;
            r->count = int(top.size());
            r->data.assign(bytes.constBegin(), bytes.constEnd());
            if (fits(*r)) {
                r->attr = 1;
                m_root = at;
                m_rootDirty = true;
                return true;
            }
            if (!splitNode(at, top))
                return false;
        }
        return true;
    }
    const Step& ps = path[std::size_t(level) - 1];
    Node* p = node(ps.node);
    if (!p || ps.index >= p->count)
        return false;
    if (!entriesOf(pieces, bytes))
        return false;
    char* at = p->data.data() + std::size_t(ps.index) * s;
    if (pieces.size() == 1 && std::memcmp(at, bytes.constData(), size_t(s)) == 0)
        return true; // the parent's keys stay as they were
    p->data.erase(p->data.begin() + std::ptrdiff_t(ps.index) * s, p->data.begin() + std::ptrdiff_t(ps.index + 1) * s);
    p->data.insert(p->data.begin() + std::ptrdiff_t(ps.index) * s, bytes.constBegin(), bytes.constEnd());
    p->count += int(pieces.size()) - 1;
    markDirty(ps.node, p);
    if (p->count == 0) {
        if (level - 1 == 0) {
            // Every entry is gone: the root becomes an empty leaf.
            p->attr = 3;
            p->data.clear();
            p->unchanged = p->unchangedTail = 0;
            recount(*p);
            return true;
        }
        if (!unlink(ps.node))
            return false;
        return propagate(path, level - 1, {});
    }
    if (!fits(*p)) {
        std::vector<quint32> split;
        if (!splitNode(ps.node, split))
            return false;
        return propagate(path, level - 1, split);
    }
    return propagate(path, level - 1, {ps.node});
}

namespace {
struct Holding {
    bool& flag;
    explicit Holding(bool& f) : flag(f) { flag = true; }
    ~Holding() { flag = false; }
};
} // namespace

template <class Change>
bool IndexOrder::changeLeaf(const QByteArray& key, std::uint32_t recno, Change change)
{
    if (failed())
        return false;
    trim();
    Holding hold(m_holding);
    const QByteArray e = MemoryOrder::makeEntry(key, recno, m_keyLength);
    std::vector<Step> path;
    if (!descend(e.constData(), path))
        return false;
    return change(e, path, node(path.back().node));
}

const char* IndexOrder::entryAt(const Node& leaf, int i) const
{
    return i >= 0 && i < leaf.count ? leaf.data.data() + std::size_t(i) * m_width : nullptr;
}

void IndexOrder::leafChanged(const Step& s, Node* leaf, int after, bool bump)
{
    leaf->unchanged = std::min(leaf->unchanged, s.index);
    leaf->unchangedTail = std::max(0, std::min(leaf->unchangedTail, after - 1));
    markDirty(s.node, leaf);
    if (bump)
        changed();
}

bool IndexOrder::insert(const QByteArray& key, std::uint32_t recno)
{
    if (!isPaged()) {
        m_memory.insert(key, recno);
        changed();
        return true;
    }
    return changeLeaf(key, recno, [&](const QByteArray& e, std::vector<Step>& path, Node* leaf) {
        const Step s = path.back();
        if (!leaf->counted)
            recount(*leaf);
        {
            const char* prev = entryAt(*leaf, s.index - 1);
            const char* next = entryAt(*leaf, s.index);
            leaf->stored += leafKeyBytes(prev, e.constData(), m_keyLength, m_pad);
            if (next)
                leaf->stored += leafKeyBytes(e.constData(), next, m_keyLength, m_pad)
                    - leafKeyBytes(prev, next, m_keyLength, m_pad);
            leaf->maxRecno = std::max(leaf->maxRecno, recno);
        }
        leaf->data.insert(leaf->data.begin() + std::ptrdiff_t(s.index) * m_width, e.constBegin(), e.constEnd());
        ++leaf->count;
        leafChanged(s, leaf, leaf->count - s.index - 1);
        if (m_size >= 0)
            ++m_size;
        std::vector<quint32> pieces{s.node};
        if (!fits(*leaf) && !splitNode(s.node, pieces))
            return false;
        return propagate(path, int(path.size()) - 1, pieces);
    });
}

std::size_t IndexOrder::sameWayEnd(const std::vector<Step>& path, const char* entries, std::size_t i,
                                   std::size_t count) const
{
    // Every later entry up to the lowest key that bounded the descent
    // takes the same way down (past a level's last key, all do).
    const std::size_t w = std::size_t(m_width);
    const char* e = entries + i * w;
    const char* bound = nullptr;
    for (std::size_t level = 0; level + 1 < path.size(); ++level) {
        const Node* up = node(path[level].node);
        if (!up)
            return 0;
        const char* key = up->data.data() + std::size_t(path[level].index) * (w + 4);
        if (std::memcmp(e, key, w) <= 0 && (!bound || std::memcmp(key, bound, w) < 0))
            bound = key;
    }
    std::size_t j = i + 1;
    while (j < count && (!bound || std::memcmp(entries + j * w, bound, w) <= 0))
        ++j;
    return j;
}

bool IndexOrder::insertSorted(const char* entries, std::size_t count)
{
    const std::size_t w = std::size_t(m_width);
    if (!isPaged()) {
        for (std::size_t i = 0; i < count; ++i) {
            const char* e = entries + i * w;
            m_memory.insert(QByteArray::fromRawData(e, m_keyLength), get32be(e + m_keyLength));
        }
        if (count > 0)
            changed();
        return true;
    }
    if (count == 0)
        return true;
    if (failed())
        return false;
    trim();
    Holding hold(m_holding);
    // One new version for the batch, also when it stops midway: the counter
    // is shared by the tags that take their batches side by side.
    struct Bump {
        IndexOrder& order;
        ~Bump() { order.changed(); }
    } bump{*this};
    std::vector<Step> path;
    std::vector<std::size_t> at;
    std::vector<quint32> pieces;
    for (std::size_t i = 0; i < count;) {
        if (!descend(entries + i * w, path))
            return false;
        const std::size_t j = sameWayEnd(path, entries, i, count);
        if (j == 0)
            return false;
        const Step s = path.back();
        Node* leaf = node(s.node);
        if (!leaf)
            return false;
        if (!leaf->counted)
            recount(*leaf);
        // The new entries merged into the leaf's, both ascending, each
        // behind the leaf's entries not greater than it: a few new ones
        // among many, so each one's place is searched for and the leaf's
        // entries move in runs, from the back.
        const std::size_t added = j - i, old = std::size_t(leaf->count);
        at.resize(added);
        std::size_t lo = std::size_t(s.index);
        for (std::size_t q = 0; q < added; ++q) {
            const char* b = entries + (i + q) * w;
            std::size_t hi = old;
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                if (std::memcmp(leaf->data.data() + mid * w, b, w) > 0)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            at[q] = lo;
        }
        leaf->data.resize((old + added) * w);
        char* d = leaf->data.data();
        for (std::size_t q = added, rest = old; q-- > 0;) {
            std::memmove(d + (at[q] + q + 1) * w, d + at[q] * w, (rest - at[q]) * w);
            std::memcpy(d + (at[q] + q) * w, entries + (i + q) * w, w);
            rest = at[q];
        }
        // The key bytes it stores change where an entry follows another
        // one than before: each new one, and the old one behind a run of them.
        auto entryAt = [&](std::size_t k) { return k < old + added ? d + k * w : nullptr; };
        for (std::size_t q = 0, run = 0; q < added; ++q) {
            if (q > 0 && at[q] != at[q - 1])
                run = q;
            const std::size_t pos = at[q] + q;
            const char* e = d + pos * w;
            leaf->stored += leafKeyBytes(pos ? e - w : nullptr, e, m_keyLength, m_pad);
            leaf->maxRecno = std::max(leaf->maxRecno, get32be(e + m_keyLength));
            const char* next = q + 1 == added || at[q + 1] != at[q] ? entryAt(pos + 1) : nullptr;
            if (next) {
                const std::size_t first = at[run] + run;
                leaf->stored += leafKeyBytes(e, next, m_keyLength, m_pad)
                    - leafKeyBytes(first ? d + (first - 1) * w : nullptr, next, m_keyLength, m_pad);
            }
        }
        leaf->count += int(added);
        // The leaf's entries behind the last new one.
        leafChanged(s, leaf, int(old - at[added - 1]), false);
        if (m_size >= 0)
            m_size += qint64(added);
        pieces.assign(1, s.node);
        // Pieces half full, as splits one key at a time leave them, so the
        // next keys find room.
        if (!fits(*leaf) && !splitNode(s.node, pieces, CdxPageSize / 2))
            return false;
        if (!propagate(path, int(path.size()) - 1, pieces))
            return false;
        for (quint32 piece : pieces)
            pack(piece);
        i = j;
    }
    return true;
}

bool IndexOrder::remove(const QByteArray& key, std::uint32_t recno)
{
    if (!isPaged()) {
        if (!m_memory.remove(key, recno))
            return false;
        changed();
        return true;
    }
    return changeLeaf(key, recno, [&](const QByteArray& e, std::vector<Step>& path, Node* leaf) {
        const Step s = path.back();
        const char* at = entryAt(*leaf, s.index);
        if (!at || std::memcmp(at, e.constData(), size_t(m_width)) != 0)
            return false;
        if (!leaf->counted)
            recount(*leaf);
        {
            const char* prev = entryAt(*leaf, s.index - 1);
            const char* next = entryAt(*leaf, s.index + 1);
            leaf->stored -= leafKeyBytes(prev, e.constData(), m_keyLength, m_pad);
            if (next)
                leaf->stored += leafKeyBytes(prev, next, m_keyLength, m_pad)
                    - leafKeyBytes(e.constData(), next, m_keyLength, m_pad);
        }
        leaf->data.erase(leaf->data.begin() + std::ptrdiff_t(s.index) * m_width,
                         leaf->data.begin() + std::ptrdiff_t(s.index + 1) * m_width);
        --leaf->count;
        // The largest record number gone: counted again when needed.
        if (recno >= leaf->maxRecno)
            leaf->counted = false;
        leafChanged(s, leaf, leaf->count - s.index);
        if (m_size > 0)
            --m_size;
        if (leaf->count == 0 && path.size() > 1) {
            if (!unlink(s.node))
                return false;
            return propagate(path, int(path.size()) - 1, {});
        }
        if (path.size() == 1)
            return true;
        if (!mergeLeaf(path))
            return false;
        return propagate(path, int(path.size()) - 1, {path.back().node});
    });
}

bool IndexOrder::mergeLeaf(std::vector<Step>& path)
{
    // A leaf that shrank joins a neighbour under the same parent when both
    // fit in three quarters of a page, so half-empty pages do not pile up
    // and the freed one is taken again by the next split.
    constexpr int MergeLimit = CdxPageSize * 3 / 4;
    Step& up = path[path.size() - 2];
    Node* p = node(up.node);
    if (!p || up.index >= p->count)
        return false;
    const int s = m_width + 4;
    for (int side : {1, -1}) {
        const int other = up.index + side;
        if (other < 0 || other >= p->count)
            continue;
        const int li = std::min(up.index, other), ri = std::max(up.index, other);
        const quint32 lo = childAt(*p, li, m_width), ro = childAt(*p, ri, m_width);
        Node* l = node(lo);
        Node* r = l ? node(ro) : nullptr;
        if (!l || !r)
            return false;
        if (!l->leaf() || !r->leaf() || l->right != ro)
            continue;
        std::vector<char> joined;
        joined.reserve(l->data.size() + r->data.size());
        joined.insert(joined.end(), l->data.begin(), l->data.end());
        joined.insert(joined.end(), r->data.begin(), r->data.end());
        const int count = l->count + r->count;
        if (leafBytes(joined.data(), count, m_keyLength, m_pad) > MergeLimit)
            continue;
        // The right one's entries move into the left one; the right page is freed.
        l->data.insert(l->data.end(), r->data.begin(), r->data.end());
        l->count = count;
        l->unchangedTail = 0;
        recount(*l);
        markDirty(lo, l);
        if (!unlink(ro))
            return false;
        // The parent keeps one entry, the right one's key (the greater),
        // pointing at the left page.
        p = node(up.node);
        if (!p)
            return false;
        p->data.erase(p->data.begin() + std::ptrdiff_t(li) * s, p->data.begin() + std::ptrdiff_t(li + 1) * s);
        --p->count;
        markDirty(up.node, p);
        up.index = li;
        path.back().node = lo;
        return true;
    }
    return true;
}

bool IndexOrder::hasChanges() const
{
    return m_rootDirty || !m_dirty.empty();
}

void IndexOrder::markPending() const
{
    if (isPaged())
        for (quint32 off : m_dirty)
            m_file->markPending(off);
}

void IndexOrder::stageChanges()
{
    if (!isPaged())
        return;
    char page[CdxPageSize];
    std::sort(m_dirty.begin(), m_dirty.end());
    m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
    // Written now, in file order. A page counts as written once its write
    // is done: after a refused one every page stays changed, so the next
    // attempt writes them all again.
    CdxPageFile::Writer out(*m_file);
    // Looked up first, apart: the pages lie all over memory, and lookups
    // that do not wait for each other overlap their cache misses. The list
    // stays with the thread: fresh memory costs more than the lookups.
    thread_local std::vector<decltype(m_nodes)::iterator> written;
    written.clear();
    written.reserve(m_dirty.size());
    for (quint32 off : m_dirty)
        if (auto it = m_nodes.find(off); it != m_nodes.end() && it->second->dirty)
            written.push_back(it); // else freed since
    bool refused = false;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (i + 2 < written.size()) {
            const Node* ahead = written[i + 2]->second.get();
            __builtin_prefetch(ahead->packed ? ahead->page
                                             : ahead->data.data() + std::size_t(std::max(ahead->unchanged, 0)) * std::size_t(m_width));
            __builtin_prefetch(m_file->mapped(written[i + 2]->first));
        }
        const quint32 off = written[i]->first;
        Node& n = *written[i]->second;
        const char* bytes = page;
        if (n.packed) {
            // Encoded already; its neighbours and attributes may have changed since.
            put16(n.page, n.attr);
            put32(n.page + 4, n.left);
            put32(n.page + 8, n.right);
            bytes = n.page;
        } else if (n.leaf()) {
            // Pages grow by one key at a time and split when full, so a
            // changed leaf always fits its page.
            if (!encode(off, n, page)) {
                fail(QStringLiteral("Blatt an Position %1 passt nicht in seine Seite").arg(off));
                written[i] = m_nodes.end();
                continue;
            }
        } else {
            std::memset(page, 0, sizeof page);
            put16(page, n.attr);
            put16(page + 2, quint16(n.count));
            put32(page + 4, n.left);
            put32(page + 8, n.right);
            std::memcpy(page + InteriorHeader, n.data.data(), n.data.size());
        }
        if (!out.put(off, bytes)) {
            refused = true;
            break;
        }
    }
    if (refused || !out.finish()) {
        m_file->refuseStaged(errno);
        // A page cut short holds neither bytes: encoded whole next time.
        for (quint32 off : m_dirty)
            if (auto it = m_nodes.find(off); it != m_nodes.end()) {
                if (it->second->packed)
                    unpack(off, *it->second);
                it->second->unchanged = it->second->unchangedTail = 0;
            }
        return;
    }
    // Room for the buffers coming back in one step, not grown one by one.
    m_spare.reserve(std::min(CachedPages, m_spare.size() + written.size()));
    m_handles.reserve(m_handles.size() + written.size());
    for (auto it : written) {
        if (it == m_nodes.end())
            continue;
        Node& n = *it->second;
        n.dirty = false;
        n.unchanged = n.unchangedTail = n.leaf() ? n.count : 0;
        // A packed page holds what the file holds now.
        n.fresh = n.packed;
        // A leaf only a change needed goes back to the spare buffers: a
        // session of postings, each reaching other leaves, then keeps
        // reusing the same memory instead of growing the cache (fresh
        // memory costs a page fault per 4 KB on its first touch).
        if (n.forChange && n.leaf())
            dropNode(it);
    }
    m_dirty.clear();
    m_packedPages = 0;
    if (m_rootDirty) {
        char root[4];
        put32(root, m_root);
        m_file->stage(m_header, root, 4);
        m_rootDirty = false;
    }
}

bool IndexOrder::flush(QString* error)
{
    if (!isPaged())
        return true;
    stageChanges();
    QString why;
    if (!m_file->writeStaged(&why)) {
        if (error)
            *error = why;
        return false;
    }
    if (failed()) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

} // namespace table
