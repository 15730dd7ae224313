#pragma once
// The master-data window: accounts, payees, remarks, vehicles, banks,
// currencies, clients and users, options; one tab each.
#include "framework/tabdw_standard.h"

class TABDW_STAMMDAT : public TABDW_STANDARD {
    Q_OBJECT
public:
    explicit TABDW_STAMMDAT(ShellHost* oWindow);

    // Every activation disables the shell's record navigation; the pages
    // enable it again when they change the caption.
    void ACTIVATE();

protected:
    // Keeps the size display of the options page current while it is shown.
    void RESIZED() override;
};

// The shell commands of the master data (OPENSTAMMDAT and its pages); also
// registers the pages.
void registerMasterDataCommands();
// The pages of the window by their class names; a page not built yet gets a
// stand-in that sets the window caption.
void registerMasterDataPages();
