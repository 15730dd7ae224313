#pragma once
// The program's field specifications: each fixes its values on creation and
// carries no validation of its own.
#include "platform/ui/fieldspec.h"

class FS_C3 : public FIELDSPEC {
public:
    FS_C3();
};

class FS_D8 : public FIELDSPEC {
public:
    FS_D8();
};

class FS_N12_2 : public FIELDSPEC {
public:
    FS_N12_2();
};

class FS_N5_2 : public FIELDSPEC {
public:
    FS_N5_2();
};

class FS_N2 : public FIELDSPEC {
public:
    FS_N2();
};

class FS_C24 : public FIELDSPEC {
public:
    FS_C24();
};

class FS_C27 : public FIELDSPEC {
public:
    FS_C27();
};

class FS_C20 : public FIELDSPEC {
public:
    FS_C20();
};

class FS_N6_0 : public FIELDSPEC {
public:
    FS_N6_0();
};
