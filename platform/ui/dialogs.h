#pragma once
// The dialog seam: every message box, question, file dialog and modal dialog
// of the program goes through here. The program uses the real Qt versions;
// tests install RecordingDialogs, which records what was shown and answers as
// the test scripted, so no test ever blocks on a modal dialog.
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QDialog;
class QWidget;

namespace ui {

// Title of warning, error and notice boxes unless a title is given.
QString defaultTitle();

enum class BoxKind { Warning, Error, Info, Question, QuestionCancel };

// Answer of a Yes/No/Cancel box.
enum class Answer { Yes, No, Cancel };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void warning(QWidget* owner, const QString& text, const QString& title = {});
    virtual void error(QWidget* owner, const QString& text, const QString& title = {});
    virtual void info(QWidget* owner, const QString& text, const QString& title = {});
    // Yes/No box with a question icon (box type 36); true for "Ja".
    virtual bool question(QWidget* owner, const QString& text, const QString& title = {});
    // Yes/No/Cancel box with a question icon; closing it answers Cancel.
    virtual Answer questionCancel(QWidget* owner, const QString& text, const QString& title = {});
    virtual QString openFileName(QWidget* owner, const QString& caption, const QString& dir, const QString& filter);
    virtual QString saveFileName(QWidget* owner, const QString& caption, const QString& dir, const QString& filter);
    virtual QString existingFolder(QWidget* owner, const QString& caption, const QString& dir);
    // Runs a modal dialog and answers its result.
    virtual int exec(QDialog* dialog);

    static Dialogs& instance();
    static void setInstance(Dialogs* dialogs); // not owned; nullptr: the real one
};

// Message texts keep "\r\n" in the program; shown boxes use plain line breaks.
QString displayText(const QString& text);

// After an input-error box: the focus goes back to the field in error with
// its text selected, once the focus change under way has ended, so what is
// typed next corrects that field.
void refocusAfterError(QWidget* field);

class RecordingDialogs : public Dialogs {
public:
    struct Shown {
        BoxKind kind;
        QString title;
        QString text;
    };
    QList<Shown> shown;
    std::deque<bool> answers;    // next answers to question(); empty: defaultAnswer
    bool defaultAnswer = false;
    std::deque<Answer> cancelAnswers; // next answers to questionCancel(); empty: Cancel
    std::deque<QString> fileAnswers; // next answers of the file and folder dialogs
    QStringList proposed;            // the files the save-as dialogs proposed
    // Plays the user's part in a modal dialog; without a handler exec() answers 0.
    std::function<int(QDialog*)> onExec;
    QList<QDialog*> executed;

    void warning(QWidget* owner, const QString& text, const QString& title = {}) override;
    void error(QWidget* owner, const QString& text, const QString& title = {}) override;
    void info(QWidget* owner, const QString& text, const QString& title = {}) override;
    bool question(QWidget* owner, const QString& text, const QString& title = {}) override;
    Answer questionCancel(QWidget* owner, const QString& text, const QString& title = {}) override;
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override;
    QString saveFileName(QWidget*, const QString& caption, const QString&, const QString&) override;
    QString existingFolder(QWidget*, const QString& caption, const QString&) override;
    int exec(QDialog* dialog) override;

    QStringList texts() const;
    QStringList texts(BoxKind kind) const; // the texts of one kind of box
    int count(BoxKind kind) const;
    void clear() { shown.clear(); }
};

} // namespace ui
