#pragma once
// Recording dialogs that also keep what each file or folder chooser was
// opened with, as "caption|start"; answers come from fileAnswers as usual.
#include "platform/ui/dialogs.h"

class ChooserDialogs : public ui::RecordingDialogs {
public:
    QStringList asked;

    QString openFileName(QWidget* owner, const QString& caption, const QString& dir, const QString& filter) override
    {
        asked << caption + QLatin1Char('|') + dir;
        return RecordingDialogs::openFileName(owner, caption, dir, filter);
    }
    QString existingFolder(QWidget* owner, const QString& caption, const QString& dir) override
    {
        asked << caption + QLatin1Char('|') + dir;
        return RecordingDialogs::existingFolder(owner, caption, dir);
    }
};
