#pragma once
// One page of the household book window on a client with full rights, for
// the tests of the pages that are not the entry form.
#include "core/tests/ledgerfixture.h"
#include "household/tabdw_haushaltsbuch.h"
#include "platform/print/printerdevice.h"

#include <memory>

template <class Page>
class HouseholdPageTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        gcErlaubnis = QStringLiteral("111111");
    }
    void TearDown() override
    {
        page.reset();
        window.reset();
        print::setPrinterDeviceFactory({});
        LedgerTest::TearDown();
    }
    // The household window the pages are opened in; made once the fixture's rows stand.
    void makeWindow() { window = std::make_unique<TABDW_HAUSHALTSBUCH>(nullptr); }
    Page& open()
    {
        page = std::make_unique<Page>(window.get());
        return *page;
    }

    std::unique_ptr<TABDW_HAUSHALTSBUCH> window;
    std::unique_ptr<Page> page;
};
