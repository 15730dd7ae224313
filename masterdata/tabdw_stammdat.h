#pragma once
// The master-data window: accounts, payees, remarks, vehicles, banks,
// currencies, clients and users, options; one tab each.
#include "framework/tabdw_standard.h"

class TABDW_STAMMDAT : public TABDW_STANDARD {
    Q_OBJECT
public:
    explicit TABDW_STAMMDAT(ShellHost* oWindow);
};

// The shell commands of the master data (OPENSTAMMDAT and its pages).
void registerMasterDataCommands();
