#pragma once
// The entries of one index tag: (key bytes, record number) pairs in index
// order, equal keys by ascending record number. A tag read from an index
// file lives in that file's B-tree: pages are read when a walk or search
// reaches them, kept in a small cache, changed in place (leaf split, parent
// keys, new root) and written back by flush(). A freshly built tag lives in
// memory until the whole file is written.
#include "platform/table/cdxpage.h"
#include "platform/table/memoryorder.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace table {

class IndexOrder : public OrderEntries<IndexOrder> {
public:
    explicit IndexOrder(int keyLength = 0);
    // The tree of the tag whose header is at `header`; `pad` is the trailing byte of its keys.
    static IndexOrder paged(std::shared_ptr<CdxPageFile> file, quint32 header, quint32 root, int keyLength,
                            char pad);
    IndexOrder(IndexOrder&&) = default;
    IndexOrder& operator=(IndexOrder&&) = default;
    // Pages read and left unchanged are kept for the next order of the same
    // tag in this process (see takeKept).
    ~IndexOrder();
    // Returns once the page buffers of closed orders are freed (they are
    // freed on a thread of their own): for measuring the heap.
    static void waitForReleasedPages();

    struct Pos {
        qint64 node = -1; // memory block or page offset
        int index = 0;
        bool valid() const { return node >= 0; }
    };

    bool isPaged() const { return bool(m_file); }
    int keyLength() const { return m_keyLength; }
    int entryWidth() const { return m_width; }
    // Counts the leaves' entries the first time it is asked.
    std::size_t size() const;

    // `sorted`: the caller vouches that the entries ascend strictly.
    void assign(std::vector<char> entries, bool sorted = false);
    // False when the tree cannot be read or written (see failed()).
    bool insert(const QByteArray& key, std::uint32_t recno);
    bool remove(const QByteArray& key, std::uint32_t recno);
    // Adds `count` entries of entryWidth() bytes, ascending: those that go
    // to the same leaf go in with one descent and one merge.
    bool insertSorted(const char* entries, std::size_t count);
    // From here on new pages get stand-ins and the file is asked for none,
    // so orders of one file may change side by side. takeDeferredPages(),
    // order after order, then takes the file's pages for them in the order
    // they were asked for: the same pages as if taken at once.
    void deferPages() { m_deferring = isPaged(); }
    void takeDeferredPages();
    void clear();

    Pos first() const;
    Pos last() const;
    Pos next(Pos p) const;
    Pos prev(Pos p) const;
    Pos lowerBound(const char* probe, int len) const;
    Pos upperBound(const char* probe, int len) const;

    const char* entry(Pos p) const;
    // The record number at p when p lies in a page held in memory (0 otherwise): reads nothing.
    std::uint32_t recnoIfCached(Pos p) const;
    // Every entry in order, appended to `out` as key and big-endian record
    // number (entryWidth() bytes each).
    void appendEntries(std::vector<char>& out) const;

    // A page that could not be read or made sense of; its message.
    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    bool hasChanges() const;
    // Writes changed pages (and a new root into the tag's header) and the
    // file's free list.
    bool flush(QString* error);
    // The same, the pages written at once and the rest handed to the file's
    // staged writes (see CdxPageFile::stage); orders of one file may stage
    // at once from several threads once all marked their pages pending.
    void stageChanges();
    // Marks the pages stageChanges() will write pending in the file, so
    // orders of one file may write them side by side (see CdxPageFile::Writer).
    void markPending() const;
    // Pages changed and not yet staged.
    std::size_t changedPages() const { return m_dirty.size(); }
    // Those among them still to be encoded (see pack()).
    std::size_t pagesToEncode() const { return m_dirty.size() - std::min(m_dirty.size(), m_packedPages); }
    // Changes whenever an entry is added or removed or the tree is replaced,
    // so a position kept from before can be trusted while it stays.
    quint64 version() const { return m_version; }
    // Pages held in memory (decoded) and those among them not yet written.
    std::size_t cachedPages() const { return m_nodes.size(); }

private:
    struct Node {
        quint16 attr = 0; // bit 0 root, bit 1 leaf
        quint32 left = CdxNoPage, right = CdxNoPage;
        int count = 0;
        std::vector<char> data; // leaf: count entries; interior: count (entry, child big-endian)
        bool dirty = false; // listed in m_dirty
        int stored = 0;        // leaf: key bytes its page stores
        quint32 maxRecno = 0;  // leaf: the largest record number
        bool counted = false;  // leaf: the two above are known (a walk never needs them)
        bool forChange = false; // read by a change and by no walk since: dropped once written
        bool fresh = false;     // `page` holds the bytes it was read from, unchanged since
        bool packed = false;    // leaf: `page` holds it as it is to be written and `data` nothing
        bool unchecked = false; // kept from a closed order: `page` not yet compared with the file
        char page[CdxPageSize];
        int unchanged = 0;      // leaf: leading entries as the file's page holds them
        int unchangedTail = 0;  // leaf: trailing ones so, each after the same entry as there
        bool leaf() const { return attr & 2; }
    };
    using Nodes = std::unordered_map<quint32, std::unique_ptr<Node>>; // by page offset
    struct KeptPages;
    struct Reaper;
    // Every page buffer of the order given up, its clean pages first to the
    // pages kept for the next order of the tag; off this thread when they
    // are many.
    void releaseNodes();
    struct Step {
        quint32 node;
        int index;
    };

    Node* node(quint32 off) const;
    // A page read at `off` taken into memory and remembered as the last one.
    Node* adopt(quint32 off, std::unique_ptr<Node> n) const;
    // The pages an order of this tag closed before kept, taken into
    // m_nodes unchecked, once, at the first page asked for.
    void takeKept() const;
    // Whether the file still holds the bytes the unchecked page at `off`
    // was decoded from; it is then taken as read now.
    bool confirmKept(quint32 off, Node& n) const;
    // Clean pages of `nodes` (of the tag whose header is at `header` in the file
    // `device`, `inode`) taken out and kept for the next order of the tag;
    // the rest and those they replace go to `gone`.
    static void keepPages(quint64 device, quint64 inode, quint32 header, int keyLength, char pad,
                          Nodes& nodes,
                          std::vector<std::unique_ptr<Node>>& gone);
    Node* newNode(quint32* off);
    // A page of the file for a new node (a stand-in while pages are put off).
    quint32 takeFilePage();
    std::unique_ptr<Node> spareNode(bool roomy) const;
    // A packed leaf's entries decoded from its page again.
    bool unpack(quint32 off, Node& n) const;
    // A changed leaf encoded into its page now and its entries' buffer given
    // up for the next leaf: the leaves a batch of changes reaches then hold
    // a page each until they are written, not their decoded entries.
    void pack(quint32 off);
    // The leaf's page as it is to be written into `page`; false when it does not fit.
    bool encode(quint32 off, const Node& n, char* page) const;
    void takeBuffer(Node& n) const;
    void keepSpare(std::unique_ptr<Node> n) const;
    std::size_t roomBytes() const;
    void markDirty(quint32 off, Node* n);
    void dropNode(quint32 off) const;
    void dropNode(Nodes::iterator it) const;
    void changed() { m_version = nextVersion(); }
    static quint64 nextVersion();
    void fail(const QString& why) const;
    int stride(const Node& n) const { return n.leaf() ? m_width : m_width + 4; }
    const char* lastEntry(const Node& n) const;
    static quint32 childAt(const Node& n, int i, int width);
    template <class Pred> Pos partition(Pred pred) const;
    Pos edge(bool last) const;
    bool descend(const char* entry, std::vector<Step>& path) const;
    // Past entry i of `entries`, the first that takes another way down than
    // the one `path` took (0 when a page on it cannot be read).
    std::size_t sameWayEnd(const std::vector<Step>& path, const char* entries, std::size_t i,
                           std::size_t count) const;
    bool fits(const Node& n) const;
    void recount(Node& n) const;
    // A node too large for its page cut into pieces (the first stays at
    // `off`): a leaf in two halves when they fit, else in pieces of up to
    // `fill` bytes.
    bool splitNode(quint32 off, std::vector<quint32>& pieces, int fill = CdxPageSize);
    bool unlink(quint32 off);
    bool mergeLeaf(std::vector<Step>& path);
    // An insert or removal in the tree: the entry of key and recno, the path
    // to its leaf and the leaf go to `change(entry, path, leaf)`, with the
    // pages held for it.
    template <class Change>
    bool changeLeaf(const QByteArray& key, std::uint32_t recno, Change change);
    // The entry at i of a leaf, or nothing when i lies outside it.
    const char* entryAt(const Node& leaf, int i) const;
    // A leaf changed from entry s.index on, up to `after` entries before
    // its end: those behind keep their bytes in the file's page but for
    // the first of them.
    // (`bump`: a new version() now; a batch takes one at its end.)
    void leafChanged(const Step& s, Node* leaf, int after, bool bump = true);
    bool propagate(std::vector<Step>& path, int level, const std::vector<quint32>& pieces);
    void trim() const;

    int m_keyLength = 0;
    int m_width = 4;
    MemoryOrder m_memory;

    std::shared_ptr<CdxPageFile> m_file;
    quint32 m_header = 0;
    quint32 m_root = 0;
    char m_pad = ' ';
    bool m_rootDirty = false;
    mutable Nodes m_nodes;
    // Entries of dropped pages, taken out of m_nodes whole and reused for
    // the next pages: freeing them one by one from the staging threads made
    // them wait for each other, and for the allocator, at every commit.
    mutable std::vector<Nodes::node_type> m_handles;
    mutable std::vector<std::unique_ptr<Node>> m_spare; // dropped pages, their buffers kept for reuse
    mutable std::vector<std::unique_ptr<Node>> m_roomy; // the same with room for a full leaf, for changes
    mutable std::vector<std::vector<char>> m_buffers;   // entry buffers of packed leaves, for the next decodes
    std::vector<quint32> m_dirty;                       // changed pages not yet written
    mutable std::size_t m_packedPages = 0;              // packed among them
    mutable bool m_tookKept = false;                    // takeKept() done
    mutable std::size_t m_unchecked = 0;                // unchecked pages in m_nodes
    mutable quint32 m_lastOff = CdxNoPage;              // the page asked for last
    mutable Node* m_lastNode = nullptr;
    mutable qint64 m_size = -1;
    quint64 m_version = 0;
    mutable QString m_error;
    bool m_holding = false; // pages referenced during a change stay in the cache
    bool m_deferring = false;
    quint32 m_deferred = 0; // stand-ins given out: 1, 3, 5, ... (a page's offset is even)
};

} // namespace table
