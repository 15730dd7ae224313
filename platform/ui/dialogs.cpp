/*
 * Callers ask Dialogs::instance() for a box and get either the built-in object, which opens modal
 * Qt dialogs, or the one last passed to setInstance(). The real message boxes fill in the default
 * title, convert line breaks and block until the user answers. RecordingDialogs overrides the
 * whole set: it logs the boxes in order and takes its replies from queues, which a test fills
 * before the code under test runs. refocusAfterError() stands apart and does its work later, from
 * the event loop.
 */
#include "platform/ui/dialogs.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace ui {

QString defaultTitle()
{
    return QStringLiteral("A C H T U N G");
}

QString displayText(const QString& text)
{
    QString t = text;
    // The pair has to go first: "a\r\nb" becomes "a\nb", while replacing the lone "\r" first would
    // leave two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

static void box(QMessageBox::Icon icon, QWidget* owner, const QString& text, const QString& title)
{
    QMessageBox mb(icon, title.isEmpty() ? defaultTitle() : title, displayText(text), QMessageBox::Ok, owner);
    mb.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    mb.exec();
}

void Dialogs::warning(QWidget* owner, const QString& text, const QString& title)
{
    box(QMessageBox::Warning, owner, text, title);
}

void Dialogs::error(QWidget* owner, const QString& text, const QString& title)
{
    box(QMessageBox::Critical, owner, text, title);
}

void Dialogs::info(QWidget* owner, const QString& text, const QString& title)
{
    box(QMessageBox::Information, owner, text, title);
}

bool Dialogs::question(QWidget* owner, const QString& text, const QString& title)
{
    QMessageBox mb(QMessageBox::Question, title.isEmpty() ? defaultTitle() : title, displayText(text),
                   QMessageBox::Yes | QMessageBox::No, owner);
    mb.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    mb.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    mb.setDefaultButton(QMessageBox::Yes);
    // Any result other than Yes counts as false, so closing the box with Esc means No.
    return mb.exec() == QMessageBox::Yes;
}

Answer Dialogs::questionCancel(QWidget* owner, const QString& text, const QString& title)
{
    QMessageBox mb(QMessageBox::Question, title.isEmpty() ? defaultTitle() : title, displayText(text),
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
    mb.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    mb.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    mb.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    mb.setDefaultButton(QMessageBox::Yes);
    // Esc and the window's close button are tied to Cancel here, so a dismissed box is not taken
    // for a No.
    mb.setEscapeButton(QMessageBox::Cancel);
    switch (mb.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

QString Dialogs::openFileName(QWidget* owner, const QString& caption, const QString& dir, const QString& filter)
{
    // A cancelled dialog gives a null string, which the caller has to treat as no choice; the save
    // and folder dialogs do the same.
    return QFileDialog::getOpenFileName(owner, caption, dir, filter);
}

QString Dialogs::saveFileName(QWidget* owner, const QString& caption, const QString& dir, const QString& filter)
{
    // The callers handle an existing file themselves: the search export
    // appends to it, the analysis export asks its own question.
    return QFileDialog::getSaveFileName(owner, caption, dir, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString Dialogs::existingFolder(QWidget* owner, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(owner, caption, dir);
}

int Dialogs::exec(QDialog* dialog)
{
    return dialog->exec();
}

static Dialogs g_real;
static Dialogs* g_dialogs = nullptr;

Dialogs& Dialogs::instance() { return g_dialogs ? *g_dialogs : g_real; }
// Only the pointer is held and instance() reads it at each call, so a replacement works at once
// and has to be uninstalled before it is destroyed.
void Dialogs::setInstance(Dialogs* dialogs) { g_dialogs = dialogs; }

// ---- recording fake ----

void RecordingDialogs::warning(QWidget*, const QString& text, const QString& title)
{
    // The default title is filled in as in a real box, but the text is stored unconverted, so a
    // test has to compare it with its "\r\n" still in place.
    shown.append({BoxKind::Warning, title.isEmpty() ? defaultTitle() : title, text});
}

void RecordingDialogs::error(QWidget*, const QString& text, const QString& title)
{
    shown.append({BoxKind::Error, title.isEmpty() ? defaultTitle() : title, text});
}

void RecordingDialogs::info(QWidget*, const QString& text, const QString& title)
{
    shown.append({BoxKind::Info, title.isEmpty() ? defaultTitle() : title, text});
}

bool RecordingDialogs::question(QWidget*, const QString& text, const QString& title)
{
    shown.append({BoxKind::Question, title.isEmpty() ? defaultTitle() : title, text});
    if (answers.empty())
        return defaultAnswer;
    // One scripted answer is used up per question: with true and false queued, the third question
    // gets defaultAnswer.
    bool a = answers.front();
    answers.pop_front();
    return a;
}

Answer RecordingDialogs::questionCancel(QWidget*, const QString& text, const QString& title)
{
    shown.append({BoxKind::QuestionCancel, title.isEmpty() ? defaultTitle() : title, text});
    if (cancelAnswers.empty())
        return Answer::Cancel;
    Answer a = cancelAnswers.front();
    cancelAnswers.pop_front();
    return a;
}

// One queue serves the open, save and folder dialogs, so answers have to be queued in the order of
// the calls; an empty queue acts like a cancelled dialog.
static QString nextFile(std::deque<QString>& q)
{
    if (q.empty())
        return {};
    QString a = q.front();
    q.pop_front();
    return a;
}

QString RecordingDialogs::openFileName(QWidget*, const QString&, const QString&, const QString&)
{
    return nextFile(fileAnswers);
}

QString RecordingDialogs::saveFileName(QWidget*, const QString&, const QString& dir, const QString&)
{
    proposed << dir;
    return nextFile(fileAnswers);
}

QString RecordingDialogs::existingFolder(QWidget*, const QString&, const QString&)
{
    return nextFile(fileAnswers);
}

int RecordingDialogs::exec(QDialog* dialog)
{
    // Logged before the handler runs, so a dialog opened from within onExec is listed after its
    // outer one. The pointer is not owned and can outlive the dialog.
    executed.append(dialog);
    if (!onExec)
        return 0;
    return onExec(dialog);
}

QStringList RecordingDialogs::texts() const
{
    QStringList r;
    for (const auto& s : shown)
        r << s.text;
    return r;
}

QStringList RecordingDialogs::texts(BoxKind kind) const
{
    QStringList r;
    for (const auto& s : shown)
        if (s.kind == kind)
            r << s.text;
    return r;
}

int RecordingDialogs::count(BoxKind kind) const
{
    int n = 0;
    for (const auto& s : shown)
        n += s.kind == kind;
    return n;
}

void refocusAfterError(QWidget* field)
{
    if (!field)
        return;
    // The zero timer fires once control is back in the event loop. With the field as context the
    // call is dropped if the field is destroyed first, so the captured pointer is not used after
    // that.
    QTimer::singleShot(0, field, [field] {
        field->setFocus(Qt::OtherFocusReason);
        // A combo box without an edit line matches none of these branches and only gets the focus.
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
            spin->selectAll();
    });
}

} // namespace ui
