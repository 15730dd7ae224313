#pragma once
// The rows of the two shell menus, their toolbars and accelerator tables and
// the two context menus, as data: the menu classes are built from here.
#include <QKeySequence>
#include <QList>
#include <QString>

enum class MenuRowKind { Popup, Item, Separator };

struct MenuRow {
    MenuRowKind kind;
    int emptyId;              // item id in the empty-shell menu, 0: not there
    int fullId;               // item id in the full menu, 0: not there
    QString caption;          // "\t" separates the key text, "&" marks the mnemonic
    QString captionFull;      // empty: same caption in the full menu
    QString operation;        // operation the item runs (popups: their name)
    QString description;      // status-bar text in the empty-shell menu
    QString descriptionFull;  // status-bar text in the full menu
};

struct ToolbarRow {
    int image;        // 1-based image of the toolbar strip, 0: separator
    int id;           // item id the button sends
    QString text;
    QString tooltip;
    bool shellOnly;   // full toolbar: only when the toolbar is the shell's
};

struct AcceleratorRow {
    QKeySequence key;
    QList<int> ids;   // item ids of the table (Ctrl+F4 has two in the full menu)
};

namespace menudata {

// One table for both menus, in menu-bar order.
const QList<MenuRow>& shellMenuRows();
const QList<ToolbarRow>& emptyShellToolbar();
const QList<ToolbarRow>& fullShellToolbar();
const QList<AcceleratorRow>& emptyShellAccelerators();
const QList<AcceleratorRow>& fullShellAccelerators();
// Context menus: one popup row followed by its items.
const QList<MenuRow>& listViewMenuRows();
const QList<MenuRow>& tvContextMenuRows();

} // namespace menudata
