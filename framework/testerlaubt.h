#pragma once
// The one check of the logged-in user's rights: every data-changing command
// asks here before it changes anything.
#include <QString>

// Numbers of the six rights, in the order of gcErlaubnis.
enum Erlaubnis {
    ErlaubnisBuchung = 1,
    ErlaubnisBudget = 2,
    ErlaubnisStammdaten = 3,
    ErlaubnisRuecksicherung = 4,
    ErlaubnisMandant = 5,
    ErlaubnisNutzer = 6,
};

// Empty when right n (1 to 6) is "1" in gcErlaubnis; otherwise the refusal
// text for the caller's warning box. A rights text too short refuses.
QString TESTERLAUBT(int n);
