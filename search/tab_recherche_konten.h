#pragma once
// The account search pages: bookings of a finance, category or tax account,
// or of a group of them, of one kind or of all, within a date range.
#include "search/tab_recherche.h"

// Sets the kind, account and date choice from another window's values.
class TAB_RECHERCHE_KONTO : public TAB_RECHERCHE, public PagePreset {
    Q_OBJECT
public:
    TAB_RECHERCHE_KONTO(TABDW_STANDARD* oOwner, recherche::PageKind kind);

    void LISTBOXSELECT(QComboBox* control) override;
    void NEUSCOPE() override;
    virtual void FILLCB_BA() = 0;

protected:
    // "alle" shown in the combo (or nothing chosen).
    static bool showsAll(const QComboBox* combo);
    void enableSubGroups(bool on);
    // The sub-group combo's "alle" on top of entries sorted by name.
    void bindSubGroups(QList<ComboEntry> entries);
    virtual void kindChosen() {}
    virtual void groupChosen() {}

    QString m_kind;  // kind and group of the last choice
    QString m_group;
};

class TAB_RECHERCHE_FINKONTO : public TAB_RECHERCHE_KONTO {
    Q_OBJECT
public:
    explicit TAB_RECHERCHE_FINKONTO(TABDW_STANDARD* oOwner);
    void SHOW() override;
    void VORGABEWERT(const QVariantList& values) override;
    void FILLCB_BA() override;
    void FILLFINHG();
    void FILLCB_UGRUPPE();
    void RPTAUSGABE(bool lPreview, const QString& cText, int nArt) override;

protected:
    QString reportText() const override { return QStringLiteral("Finanzkonto"); }
    QString exportPrefix() const override { return QStringLiteral("FK "); }
    void groupChosen() override { FILLCB_UGRUPPE(); }
};

class TAB_RECHERCHE_SACHKONTO : public TAB_RECHERCHE_KONTO {
    Q_OBJECT
public:
    explicit TAB_RECHERCHE_SACHKONTO(TABDW_STANDARD* oOwner);
    void SHOW() override;
    void VORGABEWERT(const QVariantList& values) override;
    void FILLCB_BA() override;
    void FILLHGRUPPE();
    void FILLUGRUPPE();
    void RPTAUSGABE(bool lPreview, const QString& cText, int nArt) override;

protected:
    QString reportText() const override { return QStringLiteral("Sachkonto"); }
    QString exportPrefix() const override { return QStringLiteral("SK "); }
    void kindChosen() override;
    void groupChosen() override;
};

class TAB_RECHERCHE_STEUERKONTO : public TAB_RECHERCHE_KONTO {
    Q_OBJECT
public:
    explicit TAB_RECHERCHE_STEUERKONTO(TABDW_STANDARD* oOwner);
    void SHOW() override;
    void VORGABEWERT(const QVariantList& values) override;
    void NEUSCOPE() override;
    void FILLCB_BA() override;
    void FILLHGRUPPE();
    void FILLUGRUPPE();
    void RPTAUSGABE(bool lPreview, const QString& cText, int nArt) override;

protected:
    QString reportText() const override { return QStringLiteral("Steuerkonto"); }
    QString exportPrefix() const override { return QStringLiteral("StK "); }
    void kindChosen() override;
    void groupChosen() override { FILLUGRUPPE(); }
};
