#pragma once
// The program information "Programminfo": name, icon, description, version,
// a further line and the links to the web site and the mail address.
#include "framework/controlsfwd.h"
#include "platform/ui/forms.h"

class ABOUTDIALOG_FRM : public DIALOGWINDOW {
    Q_OBJECT
public:
    explicit ABOUTDIALOG_FRM(QWidget* owner = nullptr, const QVariant& extra = {});
    static const ui::FormSpec& formSpec();

protected:
    QLabel* FT_Z1;
    QLabel* FT_Z2;
    QLabel* FT_Z3;
    QLabel* FT_Z4;
};

class ABOUTDIALOG : public ABOUTDIALOG_FRM {
    Q_OBJECT
public:
    explicit ABOUTDIALOG(QWidget* owner = nullptr);

    static QString webAddress();
    static QString mailAddress();

private:
    // A label and a hyperlink at (x, y) of the window coordinates, whose origin
    // is the lower-left corner of the client area with y growing upwards.
    void addLinkLine(const QString& name, const QString& label, const QString& text, const QString& target, int y);
};

// The shell's "In&fo" command.
void registerAboutOperation();
