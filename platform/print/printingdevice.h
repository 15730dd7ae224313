#pragma once
// The GUI platform's printing device for window pictures (the shell's one
// printer object): a default printer with an orientation that is set, then
// applied, a set-up dialog and the print of a window's current picture.
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

class QPrinter;
class QWidget;

namespace print {

class PRINTINGDEVICE {
public:
    enum Orientation { Portrait = 1, Landscape = 2 };

    virtual ~PRINTINGDEVICE();
    // A usable printer stands behind the object.
    virtual bool ISVALID() const = 0;
    // The orientation of the device-mode record (1 portrait, 2 landscape).
    virtual int orientation() const = 0;
    virtual void setOrientation(int orientation) = 0;
    // Applies the changed record; false when the printer refuses it.
    virtual bool apply() = 0;
    // The printer set-up dialog (through the dialog seam).
    virtual void SETUP(QWidget* owner) = 0;
    // Prints the window's current picture, fitted to the page; false when
    // nothing could be printed.
    virtual bool printWindow(QWidget* window) = 0;
};

// On QPrinter: the default printer, or with a file name a PDF printer.
class QtPrintingDevice : public PRINTINGDEVICE {
public:
    explicit QtPrintingDevice(const QString& pdfFile = {});
    ~QtPrintingDevice() override;

    bool ISVALID() const override;
    int orientation() const override { return m_orientation; }
    void setOrientation(int orientation) override { m_orientation = orientation; }
    bool apply() override;
    void SETUP(QWidget* owner) override;
    bool printWindow(QWidget* window) override;
    // Made on first use: asking the system for its printers takes time.
    QPrinter* printer() const;

private:
    QString m_pdfFile;
    mutable std::unique_ptr<QPrinter> m_printer;
    int m_orientation = Portrait;
};

// Records what it is asked to do; the test decides whether it is valid and
// which orientations it takes.
class FakePrintingDevice : public PRINTINGDEVICE {
public:
    struct Printed {
        QImage picture;
        int orientation;
        QString window; // objectName of the printed window
    };
    bool valid = true;
    bool acceptsLandscape = true;
    bool acceptsPortrait = true;
    int setups = 0;
    int applied = Portrait; // orientation after the last successful apply
    QList<Printed> printed;

    bool ISVALID() const override { return valid; }
    int orientation() const override { return m_orientation; }
    void setOrientation(int orientation) override { m_orientation = orientation; }
    bool apply() override;
    void SETUP(QWidget*) override { ++setups; }
    bool printWindow(QWidget* window) override;

private:
    int m_orientation = Portrait;
};

} // namespace print
