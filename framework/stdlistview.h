#pragma once
// The program's list views: column set-up from a description list, stored
// widths, a sort by the clicked column whose direction toggles on a repeated
// click with a mark in the header (image 4 ascending, 5 descending), a
// progress dialog for long sorts and record-style navigation.
#include "platform/ui/listview.h"

#include <QPointer>
#include <optional>

class DLGPROGRESS;

// One column of FILLCOLUMN: name, width, caption, alignment (LVCFMT_LEFT,
// _RIGHT or _CENTER).
struct LVCOLUMNDESC {
    QString name;
    int width = 0;
    QString caption;
    int alignment = LVCFMT_LEFT;
};

class STDLISTVIEW : public LISTVIEW {
    Q_OBJECT
public:
    // The comparison of the item sort is MYSORT.
    explicit STDLISTVIEW(QWidget* owner = nullptr);
    ~STDLISTVIEW() override;

    void FILLCOLUMN(const QList<LVCOLUMNDESC>& columns);
    void FILLARRAYCOLUMN();
    void RESIZECOLUMN();
    void AUTOSIZE();
    // Marks the sort column (with a name: that column, ascending); answers its caption.
    QString COLUMNSORTSET(const std::optional<QString>& name = std::nullopt);
    void COLUMNSORTDEL();
    // The column click: toggles or moves the sort, then sorts the items.
    void NEUSORT(const std::optional<QString>& name = std::nullopt);
    int MYSORT(LISTVIEWITEM* item1, LISTVIEWITEM* item2);
    QString SYMSORTNAME() const { return m_sortName; }
    bool SORTUP() const { return m_ascending; }

    void GOTOP();
    void GOBOTTOM();
    void SKIPNEXT();
    void SKIPPREVIOUS();
    int CURRENTITEMNO() const;

    QList<int> storedWidths() const { return m_widths; }

private:
    QString m_sortName;
    QList<int> m_widths;
    QPointer<DLGPROGRESS> m_progress;
    quint32 m_highest = 0;
    bool m_ascending = false;
};

class STDDATALISTVIEW : public DATALISTVIEW {
    Q_OBJECT
public:
    explicit STDDATALISTVIEW(QWidget* owner = nullptr);

    void FILLCOLUMN(const QList<LVCOLUMNDESC>& columns);
    void FILLARRAYCOLUMN();
    void RESIZECOLUMN();
    void COLUMNSORTSET(const std::optional<QString>& name = std::nullopt);
    void COLUMNSORTDEL();
    // The column click: toggles or moves the sort; the owner reorders its server
    // by SYMSORTNAME and SORTUP.
    void NEUSORT(const std::optional<QString>& name = std::nullopt);
    QString SYMSORTNAME() const { return m_sortName; }
    bool SORTUP() const { return m_ascending; }

    QList<int> storedWidths() const { return m_widths; }

private:
    QString m_sortName;
    QList<int> m_widths;
    bool m_ascending = false;
};

// Compares two typed list values: -1, 0 or 1 (numbers and dates by value).
int compareListValues(const QVariant& a, const QVariant& b);
