#pragma once
// The finance-account page of the analysis window: balances at a date, per
// month and per year, interest and exemption orders, interest per account,
// expenses and income per account; as a table or a chart, printed, exported,
// drilled down into the search, and the reconciliation date of an account.
#include "analysis/finance/einausgaben.h"
#include "analysis/finance/finanzwahl.h"
#include "analysis/finance/saldo.h"
#include "analysis/finance/zinsen.h"
#include "analysis/tab_analyse.h"

#include <QDate>

class TAB_ANALYSEFINKONTO : public TAB_ANALYSE, public PageShow, public PageReport {
    Q_OBJECT
public:
    explicit TAB_ANALYSEFINKONTO(TABDW_STANDARD* oOwner);

    void SHOW() override;
    void LISTBOXSELECT(QComboBox* control) override;
    void BUTTONCLICK(QAbstractButton* control) override;
    void DATETIMESELECTIONCHANGED();
    void SETLISTENART();
    void SETZEITRAUM();
    void FILL_FINUG();
    void BERECHNUNG();
    void FILL_BBDATEN();
    void BERECHNUNGSALDODATUM();
    void FILL_BBDATENSALDODATUM();
    void BERECHNUNGAEMONAT();
    void BERECHNUNGAEJAHR();

    // The choices as the computations read them.
    analysis::finance::FinanzWahl wahl() const;

    void SETABGLEICH();
    void PB_ABGLEICH();
    void SALDO_ABGLEICH(const QString& cKey, const QDate& dDatum);

    void SETGRAPHIK();
    void SETKONTOUG();
    STD_GRAPHIKWIN& FILL_GRAPHIK() override;
    // Builds the chart rows of the current view and draws them: 1 a bar
    // chart, 10 a column chart, 0 no chart.
    int FILL_DATA();

    void PB_EXPORT();

    // Prints the grid as a list, or the chart while it is shown.
    void FILEREPORT(bool lPreview) override;
    QString reportTitle() const;
    QString reportSubtitle() const;
    bool reportLandscape() const;
    void CELLDOUBLECLICK(BBROWSER* grid) override;
    // Opens the search on the bookings behind the current row.
    void SELECTBUCHDAT();

    // The list type last set up ("ZK" before the first).
    QString previousListType() const { return m_vorListenart; }
    // How many computations ran (each reads the tables).
    int computations() const { return m_computations; }

protected:
    void recompute() override;

private:
    QString listenart() const;
    QString zeitraum() const;

    // The income/expense lists are kept until their year or range changes.
    bool aeCurrent(const analysis::finance::AeListe& liste, bool months) const;

    QList<analysis::finance::SaldoDatumZeile> m_saldoDatum;
    analysis::finance::SaldoListen m_saldoMonat;
    analysis::finance::SaldoListen m_saldoJahr;
    QList<analysis::finance::ZinsZeile> m_zinsen;
    // Kept as values: the decimals box only reformats them.
    QList<analysis::finance::ZinsKontoTeil> m_zinsKonto;
    analysis::finance::AeListe m_aeMonat;
    analysis::finance::AeListe m_aeJahr;
    QString m_vorListenart = QStringLiteral("ZK");
    int m_computations = 0;
    bool m_settingDate = false;
};
