#pragma once
// The program's icon, drawn once; every window and box of both programs shows it.
#include <QIcon>

class ICONVELKARO {
public:
    static QIcon icon();
};
