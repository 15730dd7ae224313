#pragma once
// The currency change-over of a finance account: shows the last
// reconciliation, proposes the change-over date and the balance in the new
// currency, and on "Übernahme" books the old balance out and the new one in;
// the caller commits the bookings together with the account.
#include "framework/controlsfwd.h"
#include "platform/rt/money.h"
#include "platform/ui/forms.h"

#include <cstdint>

class DLG_WAEHRUNGSWECHSEL_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit DLG_WAEHRUNGSWECHSEL_FRM(QWidget* owner = nullptr, const QVariant& extra = {});
    static const ui::FormSpec& formSpec();

    QPushButton* PB_OK_BUTTON;
    QPushButton* PB_ABBRUCH_BUTTON;
    QLabel* FT_ABGLEICH;
    SLESTANDARD* SE_ABGLEICH;
    QLabel* FT_DATUM;
    SLESTANDARD* SE_DATUM;
    QLabel* FT_AKT;
    SLESTANDARD* SE_SALDOALT;
    QLabel* FT_WEALT;
    QLabel* FT_NEU;
    SLESTANDARD* SE_SALDONEU;
    QLabel* FT_WENEU;
};

class DLG_WAEHRUNGSWECHSEL : public DLG_WAEHRUNGSWECHSEL_FRM {
    Q_OBJECT
public:
    explicit DLG_WAEHRUNGSWECHSEL(QWidget* owner = nullptr);

    // Account key, its balance in the old currency and in the base currency,
    // the old and the new currency code.
    void SETUP(const QString& kto, Money saldoAlt, Money saldoBW, const QString& weAlt, const QString& weNeu);
    void PB_OK();
    void PB_ABBRUCH();
    // SE_SALDONEU left: its amount expression is computed.
    void EDITFOCUSCHANGE();
    // Whether "Übernahme" wrote the change-over bookings (not yet committed).
    bool wechselGebucht() const { return m_wechselGebucht; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::uint32_t m_recno = 0;
    Money m_saldoBW;
    bool m_wechselGebucht = false;
};
