#pragma once
// The class library's list views on Qt: LISTVIEW holds its items (a
// QTreeWidget without tree decoration), DATALISTVIEW shows the rows of a
// table server (a QTreeView). Columns are found by name; a column's format
// is its alignment, combined with LVCFMT_BITMAP_ON_RIGHT when it shows an
// image of the list's image list at the right of its caption.
#include "platform/table/dbserver.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class LISTVIEW;
class QHeaderView;

// Windows list-view column formats.
enum : int {
    LVCFMT_LEFT = 0,
    LVCFMT_RIGHT = 1,
    LVCFMT_CENTER = 2,
    LVCFMT_BITMAP_ON_RIGHT = 0x1000,
};

class LISTVIEWCOLUMN {
public:
    // Width in pixels; alignment LVCFMT_LEFT, _RIGHT or _CENTER.
    LISTVIEWCOLUMN(int width, const QString& name, const QString& caption = {}, int alignment = LVCFMT_LEFT);

    QString NAMESYM() const { return m_name; }
    QString CAPTION() const { return m_caption; }
    void CAPTION(const QString& caption);
    int ALIGNMENT() const { return m_alignment; }
    // The current width (as the user left it).
    int WIDTH() const;
    void WIDTH(int width);
    // Format and image as the last SETCOLUMNFORMAT gave them (image 0: none).
    int FORMAT() const { return m_format; }
    int IMAGE() const { return m_image; }

private:
    friend class ListColumns;
    QString m_name;
    QString m_caption;
    int m_alignment;
    int m_width;
    int m_format;
    int m_image = 0;
    QHeaderView* m_header = nullptr; // the header the column is shown in
    int m_section = -1;
};

// The columns of a list view and its header, shared by both kinds.
class ListColumns {
public:
    explicit ListColumns(QTreeView* view);
    virtual ~ListColumns();

    void ADDCOLUMN(std::unique_ptr<LISTVIEWCOLUMN> column);
    void ADDCOLUMN(int width, const QString& name, const QString& caption, int alignment = LVCFMT_LEFT)
    {
        ADDCOLUMN(std::make_unique<LISTVIEWCOLUMN>(width, name, caption, alignment));
    }
    int COLUMNCOUNT() const { return int(m_columns.size()); }
    LISTVIEWCOLUMN* GETCOLUMN(int number) const; // 1-based
    LISTVIEWCOLUMN* GETCOLUMN(const QString& name) const;
    int columnNumber(const QString& name) const; // 1-based, 0 when absent
    bool DELETECOLUMN(LISTVIEWCOLUMN* column);
    // Format: the alignment, | LVCFMT_BITMAP_ON_RIGHT for an image (1-based in the image list).
    void SETCOLUMNFORMAT(int number, int format, int image = 0);
    // The list's image list (the owner provides it).
    void SMALLIMAGELIST(const QList<QIcon>& images);
    const QList<QIcon>& imageList() const { return m_images; }
    // Widest of contents and caption, for the Windows auto-size message.
    void autoSizeColumn(int number);

protected:
    virtual void columnsChanged() = 0;
    virtual int contentWidth(int column) const = 0;
    QTreeView* m_view;
    std::vector<std::unique_ptr<LISTVIEWCOLUMN>> m_columns;
    QList<QIcon> m_images;

private:
    void relink();
};

class LISTVIEWITEM : public QTreeWidgetItem {
public:
    LISTVIEWITEM();
    // 1-based position in its list, 0 when not in one.
    int ITEMINDEX() const;
    // Values are typed (numbers, dates, texts); the list shows them as text.
    QVariant GETVALUE(const QString& column) const;
    void SETVALUE(const QVariant& value, const QString& column);
    QString GETTEXT(const QString& column) const;
    void SETTEXT(const QString& text, const QString& column);

private:
    friend class LISTVIEW;
    QHash<QString, QVariant> m_values;
    QHash<QString, QString> m_texts;
    int m_sortIndex = 0; // position while a sort runs
};

class LISTVIEW : public QTreeWidget, public ListColumns {
    Q_OBJECT
public:
    explicit LISTVIEW(QWidget* owner = nullptr);
    ~LISTVIEW() override;

    void ADDITEM(LISTVIEWITEM* item); // the list takes it over
    void DELETEALL();
    int ITEMCOUNT() const { return topLevelItemCount(); }
    LISTVIEWITEM* GETITEMATTRIBUTES(int number) const; // 1-based
    LISTVIEWITEM* GETSELECTEDITEM() const;
    bool SELECTITEM(int number, bool select = true);
    // Selects the item after the selected one (the first when none is).
    bool SELECTNEXTITEM();
    void ENSUREVISIBLE(int number, bool partialOk = true);
    void SETFOCUS() { setFocus(Qt::OtherFocusReason); }
    // The comparison of the item sort: -1, 0 or 1.
    using Comparison = std::function<int(LISTVIEWITEM*, LISTVIEWITEM*)>;
    void setSortComparison(Comparison comparison) { m_compare = std::move(comparison); }
    // Sorts the items by the comparison; items keep their ITEMINDEX of
    // before the sort while the comparison runs.
    bool SORTITEMS();

signals:
    void columnClicked(const QString& columnName);

protected:
    void columnsChanged() override;
    int contentWidth(int column) const override;

private:
    friend class LISTVIEWITEM;
    bool m_sorting = false;
    Comparison m_compare;
};

// A list view over a table server: one row per record of its order and scope.
class DATALISTVIEW : public QTreeView, public ListColumns {
    Q_OBJECT
public:
    explicit DATALISTVIEW(QWidget* owner = nullptr);
    ~DATALISTVIEW() override;

    bool USE(table::DBSERVER* server);
    table::DBSERVER* SERVER() const { return m_server; }
    void REFRESH();
    int ITEMCOUNT() const;
    QString cellText(int row, int column) const; // 1-based

signals:
    void columnClicked(const QString& columnName);

protected:
    void columnsChanged() override;
    int contentWidth(int column) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    class Model;
    void sync();
    Model* m_model;
    QPointer<table::DBSERVER> m_server;
    QMetaObject::Connection m_connection;
    bool m_syncing = false;
};
