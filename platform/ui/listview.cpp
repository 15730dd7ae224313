/*
 * Builds two list views on one column set: LISTVIEW keeps its own items, DATALISTVIEW reads its
 * cells from a table server. ListColumns owns the columns and puts its own header into the view;
 * after a column is added or deleted it calls columnsChanged, so that the view has the right
 * sections, then relink, then sets widths. Column, item and image numbers count from 1, Qt's
 * sections and rows from 0. In DATALISTVIEW control runs both ways: sync moves the current row to
 * the server's record, currentChanged moves the server to the row chosen, and m_syncing keeps the
 * first from setting off the second.
 */
#include "platform/ui/listview.h"

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/ui/sectionheader.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <algorithm>

namespace {

// The one place where a typed value becomes cell text, for both lists: numbers with two decimals,
// an invalid date as empty text, anything unlisted as its string without trailing blanks.
QString textOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return rt::formatNumber(v.toDouble(), 2, false);
    case QMetaType::QDate:
        return v.toDate().isValid() ? rt::DTOC(v.toDate()) : QString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    default:
        return rt::RTrim(v.toString());
    }
}

Qt::Alignment alignmentOf(int format)
{
    // Only the low two bits hold the alignment, so a format of 0x1001 (image and right) still
    // aligns right.
    switch (format & 3) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Caption in the column's alignment, the image (if any) at its right.
class ListHeader : public ui::SectionHeader {
public:
    // Column and image are looked up through functions at each paint, so the header holds no
    // column pointer that a deletion could leave dangling.
    ListHeader(QWidget* parent, std::function<LISTVIEWCOLUMN*(int)> column, std::function<QIcon(int)> image)
        : SectionHeader(Qt::Horizontal, parent), m_column(std::move(column)), m_image(std::move(image))
    {
        // A header made by hand is not clickable by default, and sectionClicked would not come
        // without this.
        setSectionsClickable(true);
        setStretchLastSection(false);
        setSectionResizeMode(QHeaderView::Interactive);
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        paintFrame(p, rect, logical, QStyle::CE_Header);
        LISTVIEWCOLUMN* c = m_column(logical);
        if (!c)
            return;
        // The clip, the pen and what paintMark sets on the painter are all undone by the restore
        // at the end.
        p->save();
        p->setClipRect(rect);
        QRect text = rect.adjusted(4, 0, -4, 0);
        if ((c->FORMAT() & LVCFMT_BITMAP_ON_RIGHT) && c->IMAGE() > 0) {
            // In a section from x 0 to 99 the text area ends at 95, the 12-pixel box starts at 83
            // and the caption then ends at 80.
            const QRect box(text.right() - 12, rect.center().y() - 6, 12, 12);
            const QIcon icon = m_image(c->IMAGE());
            if (!icon.isNull()) {
                icon.paint(p, box);
            } else {
                // Without an image list: image 4 is the upward, 5 the downward mark.
                const QPointF m = QRectF(box).center();
                // The sign flips the triangle about its centre: for image 5 the flat side lies 2
                // above and the tip 3 below, for other numbers the reverse.
                const double down = c->IMAGE() == 5 ? 1 : -1;
                paintMark(p, QPolygonF{{m.x() - 4, m.y() - 2 * down}, {m.x() + 4, m.y() - 2 * down},
                                       {m.x(), m.y() + 3 * down}});
            }
            text.setRight(box.left() - 3);
        }
        p->setPen(palette().color(QPalette::ButtonText));
        p->drawText(text, alignmentOf(c->FORMAT()), c->CAPTION());
        p->restore();
    }

private:
    std::function<LISTVIEWCOLUMN*(int)> m_column;
    std::function<QIcon(int)> m_image;
};

} // namespace

// ---- columns ------------------------------------------------------------------------

LISTVIEWCOLUMN::LISTVIEWCOLUMN(int width, const QString& name, const QString& caption, int alignment)
    : m_name(name.toUpper()), m_caption(caption), m_alignment(alignment), m_width(width), m_format(alignment)
{
}

void LISTVIEWCOLUMN::CAPTION(const QString& caption)
{
    m_caption = caption;
    if (m_header)
        m_header->viewport()->update();
}

// Once linked, the header's section is the authority, since the user may have dragged it; m_width
// answers only before that. A hidden section counts as 0.
int LISTVIEWCOLUMN::WIDTH() const
{
    if (m_header && m_section >= 0)
        return m_header->isSectionHidden(m_section) ? 0 : m_header->sectionSize(m_section);
    return m_width;
}

void LISTVIEWCOLUMN::WIDTH(int width)
{
    m_width = width;
    if (m_header && m_section >= 0) {
        // Zero or less hides the section; a later positive width shows it again.
        if (width <= 0) {
            m_header->setSectionHidden(m_section, true);
        } else {
            m_header->setSectionHidden(m_section, false);
            m_header->resizeSection(m_section, width);
        }
    }
}

ListColumns::ListColumns(QTreeView* view) : m_view(view)
{
    // Must run before setUpListView, which connects to the header the view has at that moment. The
    // view takes the header over. An image number outside the list gives a null icon, for which
    // the header draws a triangle.
    m_view->setHeader(new ListHeader(
        view, [this](int i) { return GETCOLUMN(i + 1); },
        [this](int image) { return image >= 1 && image <= m_images.size() ? m_images[image - 1] : QIcon(); }));
}

ListColumns::~ListColumns() = default;

void ListColumns::relink()
{
    // A column's section is its index in m_columns, so this has to follow every insertion or
    // removal; otherwise WIDTH would read and set a neighbour's section.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        m_columns[i]->m_header = m_view->header();
        m_columns[i]->m_section = int(i);
    }
}

void ListColumns::ADDCOLUMN(std::unique_ptr<LISTVIEWCOLUMN> column)
{
    const int width = column->m_width;
    m_columns.push_back(std::move(column));
    // The view must have the new section before the column is linked to it and its width can be
    // applied.
    columnsChanged();
    relink();
    m_columns.back()->WIDTH(width);
}

LISTVIEWCOLUMN* ListColumns::GETCOLUMN(int number) const
{
    return number >= 1 && number <= int(m_columns.size()) ? m_columns[std::size_t(number) - 1].get() : nullptr;
}

LISTVIEWCOLUMN* ListColumns::GETCOLUMN(const QString& name) const
{
    return GETCOLUMN(columnNumber(name));
}

int ListColumns::columnNumber(const QString& name) const
{
    // Blanks around the name sought and its case don't matter; of two columns with the same name
    // the first is found.
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->NAMESYM().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

// The column is matched by address and destroyed here, so the caller's pointer is dead after a
// true result. A pointer from another list, or null, changes nothing and gives false.
bool ListColumns::DELETECOLUMN(LISTVIEWCOLUMN* column)
{
    auto it = std::find_if(m_columns.begin(), m_columns.end(), [column](const auto& c) { return c.get() == column; });
    if (it == m_columns.end())
        return false;
    // Widths of the columns that move left stay theirs.
    std::vector<int> widths;
    // Read before the erase, while each section still belongs to its column. With widths 50, 80
    // and 120, deleting the second puts 50 and 120 back on sections 0 and 1; a hidden column reads
    // as 0 and is hidden again.
    for (auto& c : m_columns)
        if (c.get() != column)
            widths.push_back(c->WIDTH());
    m_columns.erase(it);
    columnsChanged();
    relink();
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i]->WIDTH(widths[i]);
    return true;
}

// Changes the caption only: cells follow ALIGNMENT, which stays as constructed. Without the image
// flag the image number is dropped.
void ListColumns::SETCOLUMNFORMAT(int number, int format, int image)
{
    LISTVIEWCOLUMN* c = GETCOLUMN(number);
    if (!c)
        return;
    c->m_format = format;
    c->m_image = (format & LVCFMT_BITMAP_ON_RIGHT) ? image : 0;
    m_view->header()->viewport()->update();
}

void ListColumns::SMALLIMAGELIST(const QList<QIcon>& images)
{
    m_images = images;
    m_view->header()->viewport()->update();
}

void ListColumns::autoSizeColumn(int number)
{
    LISTVIEWCOLUMN* c = GETCOLUMN(number);
    if (!c)
        return;
    const QFontMetrics fm(m_view->header()->font());
    // The 12 is room at the sides, the 15 is the header's image box of 12 plus its gap of 3. A
    // 40-pixel caption with an image needs 67; if the widest cell is 90, the column becomes 102.
    int w = fm.horizontalAdvance(c->CAPTION()) + 12;
    if ((c->FORMAT() & LVCFMT_BITMAP_ON_RIGHT) && c->IMAGE() > 0)
        w += 15;
    w = std::max(w, contentWidth(number - 1) + 12);
    c->WIDTH(w);
}

// ---- items ------------------------------------------------------------------------------

LISTVIEWITEM::LISTVIEWITEM() = default;

int LISTVIEWITEM::ITEMINDEX() const
{
    auto* lv = dynamic_cast<LISTVIEW*>(treeWidget());
    if (!lv)
        return 0;
    // While the comparison runs, the number noted by SORTITEMS answers, which also spares a search
    // through the list at each call.
    if (lv->m_sorting)
        return m_sortIndex;
    return lv->indexOfTopLevelItem(const_cast<LISTVIEWITEM*>(this)) + 1;
}

QVariant LISTVIEWITEM::GETVALUE(const QString& column) const
{
    return m_values.value(column.trimmed().toUpper());
}

void LISTVIEWITEM::SETVALUE(const QVariant& value, const QString& column)
{
    const QString key = column.trimmed().toUpper();
    m_values.insert(key, value);
    // A text given by SETTEXT wins over the value, so the cell is left alone then. A value for a
    // column the list lacks is still kept, and shows once such a column is added.
    if (!m_texts.contains(key))
        if (auto* lv = dynamic_cast<LISTVIEW*>(treeWidget()))
            if (const int n = lv->columnNumber(key); n > 0)
                setText(n - 1, textOf(value));
}

QString LISTVIEWITEM::GETTEXT(const QString& column) const
{
    const QString key = column.trimmed().toUpper();
    auto it = m_texts.constFind(key);
    return it != m_texts.constEnd() ? *it : textOf(m_values.value(key));
}

void LISTVIEWITEM::SETTEXT(const QString& text, const QString& column)
{
    const QString key = column.trimmed().toUpper();
    // Presence of the key is what counts, so even an empty text hides the value from then on.
    m_texts.insert(key, text);
    if (auto* lv = dynamic_cast<LISTVIEW*>(treeWidget()))
        if (const int n = lv->columnNumber(key); n > 0)
            setText(n - 1, text);
}

// ---- LISTVIEW ----------------------------------------------------------------------------

// The look both list views share, and a click on a caption told by the
// column's name.
template <class View>
void setUpListView(View* view)
{
    // A template because each view class declares its own columnClicked signal, which a shared
    // ListColumns pointer could not emit.
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    QObject::connect(view->header(), &QHeaderView::sectionClicked, view, [view](int i) {
        if (LISTVIEWCOLUMN* c = view->GETCOLUMN(i + 1))
            emit view->columnClicked(c->NAMESYM());
    });
}

LISTVIEW::LISTVIEW(QWidget* owner) : QTreeWidget(owner), ListColumns(this)
{
    setUpListView(this);
    setColumnCount(0);
}

LISTVIEW::~LISTVIEW() = default;

void LISTVIEW::columnsChanged()
{
    setColumnCount(COLUMNCOUNT());
    // Texts follow the columns by name.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // The cast holds only as long as every top-level item is a LISTVIEWITEM, so items should
        // come in through ADDITEM.
        auto* item = static_cast<LISTVIEWITEM*>(topLevelItem(i));
        for (int c = 0; c < COLUMNCOUNT(); ++c) {
            // Qt stores cell texts by position, so after a column goes each later cell has to be
            // filled again from the item's texts by name.
            item->setText(c, item->GETTEXT(m_columns[std::size_t(c)]->NAMESYM()));
            item->setTextAlignment(c, alignmentOf(m_columns[std::size_t(c)]->ALIGNMENT()));
        }
    }
    header()->viewport()->update();
}

int LISTVIEW::contentWidth(int column) const
{
    int w = 0;
    const QFontMetrics fm(font());
    for (int i = 0; i < topLevelItemCount(); ++i)
        w = std::max(w, fm.horizontalAdvance(topLevelItem(i)->text(column)));
    return w;
}

void LISTVIEW::ADDITEM(LISTVIEWITEM* item)
{
    addTopLevelItem(item);
    for (int c = 0; c < COLUMNCOUNT(); ++c) {
        // Values set before the item had a list reached no cell; they are written now.
        item->setText(c, item->GETTEXT(m_columns[std::size_t(c)]->NAMESYM()));
        item->setTextAlignment(c, alignmentOf(m_columns[std::size_t(c)]->ALIGNMENT()));
    }
}

void LISTVIEW::DELETEALL()
{
    // Deletes the items too, so pointers to them are dead afterwards; the columns stay.
    clear();
}

LISTVIEWITEM* LISTVIEW::GETITEMATTRIBUTES(int number) const
{
    return number >= 1 && number <= topLevelItemCount() ? static_cast<LISTVIEWITEM*>(topLevelItem(number - 1))
                                                        : nullptr;
}

LISTVIEWITEM* LISTVIEW::GETSELECTEDITEM() const
{
    const QList<QTreeWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? nullptr : static_cast<LISTVIEWITEM*>(sel.first());
}

bool LISTVIEW::SELECTITEM(int number, bool select)
{
    LISTVIEWITEM* item = GETITEMATTRIBUTES(number);
    if (!item)
        return false;
    if (select)
        setCurrentItem(item);
    // Deselecting leaves the current item where it is; only the selection goes.
    item->setSelected(select);
    return true;
}

bool LISTVIEW::SELECTNEXTITEM()
{
    LISTVIEWITEM* sel = GETSELECTEDITEM();
    // Does not wrap: with item 3 of 3 selected, next is 4, the result is false and the selection
    // stays.
    const int next = sel ? sel->ITEMINDEX() + 1 : 1;
    if (next > ITEMCOUNT())
        return false;
    return SELECTITEM(next, true);
}

void LISTVIEW::ENSUREVISIBLE(int number, bool)
{
    if (LISTVIEWITEM* item = GETITEMATTRIBUTES(number))
        scrollToItem(item);
}

// Sorts a separate list of pointers and leaves the tree untouched until the order is known, so the
// comparison can still ask items for their ITEMINDEX. Equal items keep their order. Without a
// comparison nothing happens and the result is false.
bool LISTVIEW::SORTITEMS()
{
    if (!m_compare)
        return false;
    const int n = topLevelItemCount();
    std::vector<LISTVIEWITEM*> items;
    items.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        auto* item = static_cast<LISTVIEWITEM*>(topLevelItem(i));
        item->m_sortIndex = i + 1;
        items.push_back(item);
    }
    LISTVIEWITEM* selected = GETSELECTEDITEM();
    m_sorting = true;
    std::stable_sort(items.begin(), items.end(),
                     [this](LISTVIEWITEM* a, LISTVIEWITEM* b) { return m_compare(a, b) < 0; });
    m_sorting = false;
    // Keeps listeners from hearing of selection changes while the items are out of the tree.
    const bool blocked = blockSignals(true);
    // Taken from the end, so the indexes still to come don't shift. Taking an item releases it
    // without deleting it, and adding it hands it back to the tree.
    for (int i = n - 1; i >= 0; --i)
        takeTopLevelItem(i);
    for (LISTVIEWITEM* item : items)
        addTopLevelItem(item);
    blockSignals(blocked);
    if (selected) {
        // Taking the items out lost the selection, so it is put back on the same item at its new
        // place.
        setCurrentItem(selected);
        selected->setSelected(true);
    }
    return true;
}

// ---- DATALISTVIEW --------------------------------------------------------------------------

class DATALISTVIEW::Model : public QAbstractTableModel {
public:
    explicit Model(DATALISTVIEW* view) : QAbstractTableModel(view), m_view(view) {}
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_recs.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_view->COLUMNCOUNT(); }
    // Nothing but record numbers is kept: each cell shown reads its record from the server again.
    // A missing server, an unknown column or a failed read gives an empty cell.
    QVariant data(const QModelIndex& index, int role) const override
    {
        table::DBSERVER* s = m_view->m_server;
        LISTVIEWCOLUMN* c = m_view->GETCOLUMN(index.column() + 1);
        if (!s || !c || index.row() >= int(m_recs.size()))
            return {};
        // Answered before the read, as alignment needs no record.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignmentOf(c->ALIGNMENT()));
        if (role != Qt::DisplayRole)
            return {};
        QByteArray bytes;
        if (!s->readRecordAt(m_recs[std::size_t(index.row())], bytes))
            return {};
        return textOf(s->fieldIn(bytes, s->FIELDPOS(c->NAMESYM())));
    }
    // Takes the record numbers in the server's order and leaves out hidden ones; row i shows
    // record m_recs[i].
    void rebuild()
    {
        beginResetModel();
        m_recs.clear();
        if (table::DBSERVER* s = m_view->m_server)
            for (std::uint32_t r : s->orderRecords())
                if (!s->isHidden(r))
                    m_recs.push_back(r);
        endResetModel();
    }
    // For a change of columns: the rows stay as they are.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowOf(std::uint32_t rec) const
    {
        auto it = std::find(m_recs.begin(), m_recs.end(), rec);
        return it == m_recs.end() ? -1 : int(it - m_recs.begin());
    }
    std::uint32_t recAt(int row) const { return row >= 0 && row < int(m_recs.size()) ? m_recs[std::size_t(row)] : 0; }

private:
    DATALISTVIEW* m_view;
    std::vector<std::uint32_t> m_recs;
};

DATALISTVIEW::DATALISTVIEW(QWidget* owner) : QTreeView(owner), ListColumns(this), m_model(new Model(this))
{
    setUpListView(this);
    setModel(m_model);
}

DATALISTVIEW::~DATALISTVIEW()
{
    // Cut before the members go: Qt would drop the connection only in the QObject base's
    // destructor, and a notice in between would reach a half-destroyed view.
    disconnect(m_connection);
}

bool DATALISTVIEW::USE(table::DBSERVER* server)
{
    // The former server must stop driving this list before another takes over. A null server is
    // allowed: the list empties and the result is false.
    disconnect(m_connection);
    m_server = server;
    if (server)
        m_connection = connect(server, &table::DBSERVER::notified, this, [this](table::DBSERVER::Notice n) {
            // A changed field only needs a repaint, as cells are read afresh, and RecordChanged
            // only a move of the current row. Other notices may alter which records show, or their
            // order, so the rows are built anew.
            if (n != table::DBSERVER::Notice::RecordChanged && n != table::DBSERVER::Notice::FieldChanged)
                m_model->rebuild();
            else if (n == table::DBSERVER::Notice::FieldChanged)
                viewport()->update();
            sync();
        });
    REFRESH();
    return server && server->USED();
}

void DATALISTVIEW::REFRESH()
{
    // Resetting the model can make the header lay out its sections afresh, so the widths are read
    // before and set again after.
    std::vector<int> widths;
    for (auto& c : m_columns)
        widths.push_back(c->WIDTH());
    m_model->rebuild();
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i]->WIDTH(widths[i]);
    sync();
}

int DATALISTVIEW::ITEMCOUNT() const
{
    return m_model->rowCount();
}

QString DATALISTVIEW::cellText(int row, int column) const
{
    // A number out of range makes an invalid index, whose column of -1 finds no column, so the
    // text is empty.
    return m_model->data(m_model->index(row - 1, column - 1), Qt::DisplayRole).toString();
}

void DATALISTVIEW::columnsChanged()
{
    m_model->reset();
    // The reset drops the current row, so it is fetched from the server again.
    sync();
}

int DATALISTVIEW::contentWidth(int column) const
{
    int w = 0;
    const QFontMetrics fm(font());
    // Reads every row's record, so the time grows with the table.
    for (int r = 0; r < m_model->rowCount(); ++r)
        w = std::max(w, fm.horizontalAdvance(m_model->data(m_model->index(r, column), Qt::DisplayRole).toString()));
    return w;
}

void DATALISTVIEW::sync()
{
    if (!m_server)
        return;
    // At the end of the file, or on a record the list doesn't show, there is no row to mark and
    // the selection is cleared.
    const int row = m_server->EoF() ? -1 : m_model->rowOf(m_server->RECNO());
    // Without this flag setCurrentIndex would come back through currentChanged and send the server
    // a GOTO for its own move.
    m_syncing = true;
    if (row >= 0)
        setCurrentIndex(m_model->index(row, 0));
    else
        clearSelection();
    m_syncing = false;
}

void DATALISTVIEW::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // Only a move that began in the list goes on to the server.
    if (!m_syncing && current.isValid() && m_server)
        m_server->GOTO(m_model->recAt(current.row()));
}
