#pragma once
// The payee and remark search pages: bookings by payee or payer, or by
// remark text, and the free-text search that marks the bookings it finds.
#include "search/tab_recherche.h"

class TAB_RECHERCHE_FREITEXT : public TAB_RECHERCHE {
    Q_OBJECT
public:
    TAB_RECHERCHE_FREITEXT(TABDW_STANDARD* oOwner, recherche::PageKind kind);

    void NEUSCOPE() override;
    // The free-text search: the marking pass, then the marked bookings
    // between the pickers' dates, the newest current.
    void PB_FIND();

protected:
    // Shows the text field and the search button in place of the third combo.
    void showTextSearch();
    virtual recherche::MarkField markField() const = 0;
    // The marking pass of the page with the search text.
    void runFilter(const QString& text);
};

class TAB_RECHERCHE_EMPABS : public TAB_RECHERCHE_FREITEXT {
    Q_OBJECT
public:
    explicit TAB_RECHERCHE_EMPABS(TABDW_STANDARD* oOwner);
    void SHOW() override;
    void LISTBOXSELECT(QComboBox* control) override;
    void FILLEMPABS();
    void EMPABSFILTER(const QString& text) { runFilter(text); }

protected:
    QString reportText() const override { return QStringLiteral("Emp/Abs"); }
    int reportKind() const override { return 1; }
    recherche::MarkField markField() const override { return recherche::MarkField::Payee; }
};

class TAB_RECHERCHE_BEMERKUNG : public TAB_RECHERCHE_FREITEXT {
    Q_OBJECT
public:
    explicit TAB_RECHERCHE_BEMERKUNG(TABDW_STANDARD* oOwner);
    void SHOW() override;
    void LISTBOXSELECT(QComboBox* control) override;
    void FILLBEMERKUNG();
    void BEMERKFILTER(const QString& text) { runFilter(text); }

protected:
    QString reportText() const override { return QStringLiteral("Bemerkung"); }
    int reportKind() const override { return 2; }
    recherche::MarkField markField() const override { return recherche::MarkField::Remark; }
};
