#pragma once
// The program's icon, drawn once; every window and box of both programs shows it.
#include <QIcon>

class ICONVELKARO {
public:
    static QIcon icon();
};

// The search icon of folder and find buttons: a magnifying glass.
class ICONSUCHEN {
public:
    static QIcon icon();
};
