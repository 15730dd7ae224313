#pragma once
// The shell's printer object for window pictures and its print commands:
// printer set-up, the orientation, the print question, the screen print of
// a window in landscape and the fallback print of the program window.
#include "platform/print/printingdevice.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class STDSHELLWINDOW;

// Makes the shell's printer object (the default printer); tests install a fake or a PDF printer.
extern std::function<std::unique_ptr<print::PRINTINGDEVICE>()> printingDeviceFactory;

// Gives the shell its printer object, kept for the shell's life, and registers
// the print commands.
void installShellPrinting(STDSHELLWINDOW& shell);
// The shell's printer object (nullptr before installShellPrinting).
print::PRINTINGDEVICE* PRINTER(const STDSHELLWINDOW& shell);

void FILEPRINTERSETUP(STDSHELLWINDOW& shell);
// 1 portrait, 2 landscape; true when the printer took it.
bool PRINTSETFORMAT(STDSHELLWINDOW& shell, std::optional<int> format = std::nullopt);
// The print question; true for "Ja".
bool JETZTDRUCKEN(const std::optional<QString>& caption = std::nullopt,
                  const std::optional<QString>& message = std::nullopt, std::optional<int> format = std::nullopt);
// Landscape, the question, then the window's picture (the shell when none is given).
void PRINTSCREEN(STDSHELLWINDOW& shell, QWidget* window = nullptr);
// The window's picture (the shell when none) in the printer's current orientation.
void PRINTWINDOW(STDSHELLWINDOW& shell, QWidget* window = nullptr);
