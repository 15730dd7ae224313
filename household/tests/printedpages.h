#pragma once
// A recording printer device whose pages outlive the report that drew them.
#include "platform/print/fakeprinterdevice.h"
#include "platform/print/printerdevice.h"

struct PrintedPages {
    bool landscape = false;
    QList<print::FakePrinterDevice::Page> pages;
    int jobs = 0;

    // Every report from now on prints into this record.
    void install()
    {
        print::setPrinterDeviceFactory([this](QWidget*, print::PrintCallbacks* client) {
            return std::make_unique<Device>(client, this);
        });
    }
    QStringList texts() const { return pages.isEmpty() ? QStringList() : pages[0].texts(); }

private:
    class Device : public print::FakePrinterDevice {
    public:
        Device(print::PrintCallbacks* client, PrintedPages* out) : FakePrinterDevice(client), m_out(out) {}
        ~Device() override
        {
            m_out->landscape = LANDSCAPE();
            m_out->pages = pages;
            ++m_out->jobs;
        }

    private:
        PrintedPages* m_out;
    };
};
