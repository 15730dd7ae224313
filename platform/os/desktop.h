#pragma once
// The desktop seam: screen size, opening documents and starting programs.
// Tests install a fake that records and answers.
#include <QHash>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

namespace os {

// The lock keys the status bar shows.
struct KeyboardState {
    bool capsLock = false;
    bool numLock = false;
    bool operator==(const KeyboardState&) const = default;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual QSize screenSize() const;
    // The screen less panels and task bars, where windows may go.
    virtual QRect availableArea() const;
    // State of the keyboard's lock keys (all off where the window system
    // does not tell).
    virtual KeyboardState keyboardState() const;
    // Opens a document with the desktop's viewer or editor; false when no
    // program for it could be started.
    virtual bool openDocument(const QString& path);
    // Opens a web address or mail link ("https://...", "mailto:...") with the desktop's program for it.
    virtual bool openUrl(const QString& url);
    // Starts a program by absolute path or by name on PATH, never through a shell.
    virtual bool startProgram(const QString& program, const QStringList& args = {});

    // The first of the names found on PATH, as a full path; empty when none.
    virtual QString findProgram(const QStringList& names) const;
    // Starts a program (never through a shell) and remembers it under `tag`,
    // so isRunning(tag) can tell whether the program we started still runs.
    virtual bool startTracked(const QString& tag, const QString& program, const QStringList& args = {});
    virtual bool isRunning(const QString& tag) const;

    static Desktop& instance();
    static void setInstance(Desktop* desktop); // not owned; nullptr: the real one

private:
    QHash<QString, qint64> m_started; // tag -> process id
};

// The message for a document that no program on this machine shows.
QString noViewerText(const QString& path);

class FakeDesktop : public Desktop {
public:
    QSize screen{1920, 1080};
    QStringList opened;
    QStringList started;
    QStringList urls;
    bool startResult = true;
    bool openResult = true;
    KeyboardState keys;
    QSize screenSize() const override { return screen; }
    QRect availableArea() const override { return QRect(QPoint(0, 0), screen); }
    KeyboardState keyboardState() const override { return keys; }
    bool openDocument(const QString& path) override
    {
        opened << path;
        return openResult;
    }
    bool openUrl(const QString& url) override { urls << url; return true; }
    bool startProgram(const QString& program, const QStringList& args = {}) override
    {
        started << (args.isEmpty() ? program : program + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
        return startResult;
    }
    QStringList onPath;       // programs findProgram() knows, by name
    QSet<QString> running;    // tags of tracked programs still running
    QString findProgram(const QStringList& names) const override
    {
        for (const QString& n : names)
            if (onPath.contains(n))
                return QStringLiteral("/usr/bin/") + n;
        return {};
    }
    bool startTracked(const QString& tag, const QString& program, const QStringList& args = {}) override
    {
        const bool ok = startProgram(program, args);
        if (ok)
            running.insert(tag);
        return ok;
    }
    bool isRunning(const QString& tag) const override { return running.contains(tag); }
    void finish(const QString& tag) { running.remove(tag); }
};

} // namespace os
