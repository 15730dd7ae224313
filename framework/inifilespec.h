#pragma once
// Typed access to one INI file in the Windows profile format:
//
//   [Section]
//   Key=Value
//
// Section and key names match without regard to case; values lose their
// surrounding blanks; a missing key, section or file reads as empty, and so
// does a file that cannot be read (which no write replaces). Every
// read sees the file as it is now (no copy is kept) and every write reaches
// the disk at once and atomically (temporary file, then rename), so a crash
// never leaves half a file. The file is written in UTF-8; a file that is not
// valid UTF-8 (an INI file of an older installation) is read as Windows-1252.
//
// Used by Velkaro and by Talvero: include nothing here but platform/.
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class INIFILESPEC {
public:
    // A name without a folder lies in the current folder.
    explicit INIFILESPEC(const QString& fileName);
    virtual ~INIFILESPEC() = default;

    // The file specification: full path, drive (empty where the system has
    // none), folder ending with "/", and file name without extension.
    QString FULLPATH() const { return m_fullPath; }
    QString DRIVE() const;
    QString PATH() const;
    QString FILENAME() const;

    // Removes the key; returns the object.
    INIFILESPEC& DELETEENTRY(const QString& section, const QString& key);
    // Removes the whole section; returns the object.
    INIFILESPEC& DELETESECTION(const QString& section);
    // {key, value} of every key of the section, in file order.
    QList<QPair<QString, QString>> GETSECTION(const QString& section) const;
    QString GETSTRINGUPPER(const QString& section, const QString& key) const;
    // Writes the number as its decimal digits; returns the object.
    INIFILESPEC& WRITEINT(const QString& section, const QString& key, int number);
    // Creates the file, section or key as needed and replaces an existing
    // value; returns the object. A section, key or value holding a line break
    // (or a section with "]", a key with "=" or beginning with "[") is
    // refused and the file stays as it was.
    INIFILESPEC& WRITESTRING(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one write: a crash leaves all of them
    // old or all new. Any refused key refuses the whole write.
    INIFILESPEC& WRITESTRINGS(const QString& section, const QList<QPair<QString, QString>>& entries);
    // Leading whole number of the value; 0 when missing or no number.
    int GETINT(const QString& section, const QString& key) const;
    // The value without surrounding blanks; empty when missing.
    QString GETSTRING(const QString& section, const QString& key) const;
    // Creates the file empty (an existing one is emptied), except for a file
    // named "WIN" (any case, any extension): that is left alone. Returns the object.
    INIFILESPEC& CREATE();

    // Whether the last write, delete or create left the file as asked (a
    // file there that cannot be read whole is never written over). The
    // callers of the profile functions never check, but tests and careful
    // callers may.
    bool lastWriteOk() const { return m_lastWriteOk; }

protected:
    // Writes the whole new contents to what goes to the disk; false when it
    // failed. The file is replaced only after a complete, successful write.
    virtual bool writeContents(QIODevice& device, const QByteArray& contents);
    // Reads the whole file from the open device into `contents`; false when
    // it could not be read to its end.
    virtual bool readContents(QIODevice& device, QByteArray& contents) const;

private:
    struct Content {
        QStringList lines;
        QByteArray raw;   // the bytes as read
        bool exists = false;
        bool unreadable = false; // there, but not read whole: reads as empty, never replaced
        bool crlf = false;
    };
    Content read() const;
    // Writes the lines when they differ from what was read.
    bool write(const Content& old, const QStringList& lines);
    bool writeBytes(const QByteArray& bytes);

    QString m_fullPath;
    bool m_lastWriteOk = true;
};
