/*
 * Checks INIFILESPEC, which reads and edits INI files, by comparing the exact bytes on disk as
 * well as the values read back. The fixture writes raw files into the test folder; two subclasses
 * replace the hooks for reading and writing to break off halfway. Lookups ignore case, edits keep
 * the untouched lines, and a failed read or write must leave the old file as it was. Whether a
 * change succeeded is told by lastWriteOk(), not by the writing call itself.
 */
#include "platform/testing/testenv.h"
#include "framework/inifilespec.h"
#include "platform/os/filesync.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <functional>

namespace {

class IniTest : public VelkaroTest {
protected:
    QString file(const QString& name = QStringLiteral("Test.INI")) const { return root + name; }

    // Opened without text mode, so line ends and bytes outside ASCII reach the disk exactly as
    // given. An existing file is replaced.
    void put(const QByteArray& bytes, const QString& name = QStringLiteral("Test.INI")) const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A missing file and an empty one both give an empty array, so tests that must tell them apart
    // also ask whether the file exists.
    QByteArray bytes(const QString& name = QStringLiteral("Test.INI")) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Writes half of the new contents, then fails, as a full disk or a killed
// process would.
class BreakingIni : public INIFILESPEC {
public:
    using INIFILESPEC::INIFILESPEC;

protected:
    // For empty contents, half is nothing at all, so the return value false is the only sign of
    // failure. The caller has to rely on it and not on the number of bytes written.
    bool writeContents(QIODevice& device, const QByteArray& contents) override
    {
        device.write(contents.left(contents.size() / 2));
        return false;
    }
};

// Reads half of the file, then fails, as an I/O error would.
class CutReadIni : public INIFILESPEC {
public:
    using INIFILESPEC::INIFILESPEC;

protected:
    // Hands over a part of the contents together with false, so a caller that ignored the result
    // would work with a cut-off file.
    bool readContents(QIODevice& device, QByteArray& contents) const override
    {
        contents = device.read(device.size() / 2);
        return false;
    }
};

struct ReadCase {
    const char* content; // nullptr: no file
    const char* section;
    const char* key;
    const char* expected;
};

TEST_F(IniTest, GetStringReadsTheProfileFormat)
{
    const ReadCase cases[] = {
        {"[RunTime]\nDaten=/x/\n", "RunTime", "Mandant", ""},          // missing key
        {"[RunTime]\nMandant=\n", "RunTime", "Mandant", ""},           // empty value
        {nullptr, "RunTime", "Mandant", ""},                           // missing file
        {"[RunTime]\nMandant=M1\n", "Other", "Mandant", ""},           // missing section
        {"[RunTime]\nName=abc   \n", "RunTime", "Name", "abc"},        // trailing blanks
        {"[Runtime]\nMandant=M1\n", "RunTime", "Mandant", "M1"},       // section case
        {"[RunTime]\nmandant=M1\n", "RunTime", "MANDANT", "M1"},       // key case
        {"[ RunTime ]\n  Mandant  =  M1  \n", "RunTime", "Mandant", "M1"},
        {"[RunTime]\r\nMandant=M1\r\nAutoRun=Ja\r\n", "RunTime", "AutoRun", "Ja"},
        {"[RunTime]\nPfad=\"/a b/\"\n", "RunTime", "Pfad", "/a b/"},   // quotes dropped
        {"[RunTime]\nA=1\nA=2\n", "RunTime", "A", "1"},                // first one counts
        {"[A]\nK=1\n[B]\nK=2\n", "B", "K", "2"},
        {"[A]\nK=1\n[B]\nX=2\n", "B", "K", ""},                        // no spill-over
        {"K=0\n[A]\nK=1\n", "A", "K", "1"},                            // lines before any section
        {"[A]\n;K=1\nK=2\n", "A", "K", "2"},                           // comment
        {"[A]\nK=a=b\n", "A", "K", "a=b"},
    };
    for (const ReadCase& c : cases) {
        // Removes the file of the case before, so that a case without contents really finds no
        // file.
        QFile::remove(file());
        if (c.content)
            put(c.content);
        INIFILESPEC ini(file());
        EXPECT_EQ(ini.GETSTRING(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.expected))
            << (c.content ? c.content : "(no file)");
    }
}

TEST_F(IniTest, GetStringUpperAndGetInt)
{
    put("[RunTime]\nMandant=k1\nName=m\xc3\xbcller\nA=30\nB=-5\nC=12abc\nD=abc\nE=\n");
    INIFILESPEC ini(file());
    EXPECT_EQ(ini.GETSTRINGUPPER("RunTime", "Mandant"), "K1");
    EXPECT_EQ(ini.GETSTRINGUPPER("RunTime", "Name"), QString::fromUtf8("MÜLLER"));
    // The leading number counts and the rest is ignored, so "12abc" gives 12. Text without a
    // number, an empty value and a missing key give 0.
    const QList<QPair<const char*, int>> ints = {{"A", 30}, {"B", -5}, {"C", 12}, {"D", 0}, {"E", 0}, {"Missing", 0}};
    for (const auto& [key, expected] : ints)
        EXPECT_EQ(ini.GETINT("RunTime", key), expected) << key;
}

TEST_F(IniTest, WriteStringCreatesFileSectionAndKey)
{
    INIFILESPEC ini(file());
    ini.WRITESTRING("RunTime", "Name", "abc   ");
    EXPECT_TRUE(ini.lastWriteOk());
    ini.WRITEINT("RunTime", "TageSicherung", 30);
    // A section that does not exist yet is added at the end, after a blank line.
    ini.WRITESTRING("Sparen", "Zins", "3,5");
    // The trailing blanks of the value are written as given; it is the reading that drops them.
    EXPECT_EQ(bytes(), "[RunTime]\nName=abc   \nTageSicherung=30\n\n[Sparen]\nZins=3,5\n");
    EXPECT_EQ(ini.GETSTRING("RunTime", "Name"), "abc");
    EXPECT_EQ(ini.GETINT("RunTime", "TageSicherung"), 30);

    // The folder must exist; nothing is created elsewhere.
    INIFILESPEC lost(root + "missing/Test.INI");
    lost.WRITESTRING("RunTime", "Name", "abc");
    EXPECT_FALSE(lost.lastWriteOk());
    EXPECT_FALSE(QFile::exists(root + "missing/Test.INI"));
}

TEST_F(IniTest, WriteStringReplacesInPlaceAndKeepsTheRest)
{
    put("; Einstellungen\r\n[Runtime]\r\nmandant=M1\r\nDaten=/d/\r\n\r\n[Sparen]\r\nZins=3\r\n");
    // The user flags are included because Qt reports them along with the owner flags for the user
    // who runs the test.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    QFile::setPermissions(file(), ownerOnly);
    INIFILESPEC ini(file());
    ini.WRITESTRING("RunTime", "Mandant", "M2");     // other case: same section and key
    ini.WRITESTRING("RUNTIME", "AutoRun", "Ja");     // new key at the end of its section
    // The spelling on disk wins: "mandant" and "[Runtime]" stay as they were. The new key goes
    // after Daten but before the blank line that ends the section, and it takes over the CR LF
    // line ends of the file.
    EXPECT_EQ(bytes(), "; Einstellungen\r\n[Runtime]\r\nmandant=M2\r\nDaten=/d/\r\nAutoRun=Ja\r\n\r\n[Sparen]\r\nZins=3\r\n");
    EXPECT_EQ(ini.GETSTRING("Runtime", "MANDANT"), "M2");
    // The replaced file keeps the permissions the user gave it.
    EXPECT_EQ(QFile::permissions(file()), ownerOnly);
}

TEST_F(IniTest, DeleteEntryAndSection)
{
    put("[A]\nK=1\nL=2\nk=3\n\n[B]\nK=4\n[a]\nK=5\n");
    INIFILESPEC ini(file());
    ini.DELETEENTRY("a", "k");
    EXPECT_TRUE(ini.lastWriteOk());
    // Both K=1 and the repeated k=3 must be gone: if only the first were removed, this read would
    // find 3.
    EXPECT_EQ(ini.GETSTRING("A", "K"), "");
    EXPECT_EQ(ini.GETSTRING("A", "L"), "2");
    EXPECT_EQ(ini.GETSTRING("B", "K"), "4");
    // Removes both blocks whose names differ only in case, [A] and [a], and leaves the section
    // between them.
    ini.DELETESECTION("A");
    EXPECT_EQ(bytes(), "[B]\nK=4\n");

    // Deleting from a missing file creates nothing.
    INIFILESPEC none(file("None.INI"));
    // The deleting methods return the object, so calls can be chained.
    none.DELETEENTRY("A", "K").DELETESECTION("A");
    EXPECT_FALSE(QFile::exists(file("None.INI")));
}

TEST_F(IniTest, GetSectionInFileOrder)
{
    put("[Other]\nX=0\n[RunTime]\nDaten=/d/  \nMandant=M0\nZ\nAutoRun=Ja\n; note\nmandant=M9\n[Next]\nY=1\n");
    INIFILESPEC ini(file());
    // The line without an equals sign is listed with an empty value and the comment is left out.
    // The repeated key keeps its own spelling but gets the value of the first one, M0 and not M9,
    // which agrees with what GETSTRING returns.
    const QList<QPair<QString, QString>> expected = {
        {"Daten", "/d/"}, {"Mandant", "M0"}, {"Z", ""}, {"AutoRun", "Ja"}, {"mandant", "M0"}};
    EXPECT_EQ(ini.GETSECTION("runtime"), expected);
    EXPECT_TRUE(ini.GETSECTION("Missing").isEmpty());
    EXPECT_TRUE(INIFILESPEC(file("None.INI")).GETSECTION("RunTime").isEmpty());
}

TEST_F(IniTest, GetSectionOfEightThousandKeysInOnePass)
{
    // Every hundredth key repeats an earlier one in another case: it is
    // listed again with the earlier value.
    QByteArray text = "[Before]\nA=1\n[Many]\n";
    for (int i = 0; i < 8000; ++i) {
        // For i = 99 this writes KEY49=later, and the section must list it as KEY49 with the value
        // v49. As i - 50 ends in 49, it always names an ordinary key written 50 lines earlier.
        if (i % 100 == 99)
            text += "KEY" + QByteArray::number(i - 50) + "=later\n";
        else
            text += "Key" + QByteArray::number(i) + "= v" + QByteArray::number(i) + " \n";
    }
    text += "[After]\nB=2\n";
    put(text);
    INIFILESPEC ini(file());
    QElapsedTimer clock;
    clock.start();
    const auto section = ini.GETSECTION("many");
    const qint64 ms = clock.elapsed();
    ASSERT_EQ(section.size(), 8000);
    for (int i = 0; i < 8000; ++i) {
        if (i % 100 == 99) {
            EXPECT_EQ(section[i].first, QStringLiteral("KEY%1").arg(i - 50));
            EXPECT_EQ(section[i].second, QStringLiteral("v%1").arg(i - 50));
        } else {
            EXPECT_EQ(section[i], qMakePair(QStringLiteral("Key%1").arg(i), QStringLiteral("v%1").arg(i)));
        }
    }
    EXPECT_LT(ms, 1000) << "ms"; // a scan per key took over a minute
}

TEST_F(IniTest, CreateEmptiesTheFileExceptWin)
{
    // The name before the extension decides, in any case: "win" is neither emptied nor created,
    // even as Win.txt, while "window" is an ordinary name.
    const struct {
        const char* name;
        bool existing;
        bool emptied;
    } cases[] = {
        {"win.ini", true, false},
        {"WIN.INI", true, false},
        {"Win.txt", false, false},
        {"Velkaro.INI", true, true},
        {"Talvero.INI", false, true},
        {"window.ini", true, true},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        if (c.existing)
            put("[A]\nK=1\n", name);
        INIFILESPEC(file(name)).CREATE();
        if (c.emptied) {
            // Existence is checked first because bytes() gives an empty array for a missing file
            // too.
            EXPECT_TRUE(QFile::exists(file(name))) << c.name;
            EXPECT_EQ(bytes(name), QByteArray()) << c.name;
        } else if (c.existing) {
            EXPECT_EQ(bytes(name), "[A]\nK=1\n") << c.name;
        } else {
            EXPECT_FALSE(QFile::exists(file(name))) << c.name;
        }
    }
}

TEST_F(IniTest, LineBreaksAndMarkersAreRefused)
{
    const QByteArray before = "[RunTime]\nDaten=/d/\n";
    // A line break in the section, key or value would put a line of its own into the file, such as
    // a second Daten entry. A closing bracket would end the section header early, and a key in
    // brackets would read as a header. Empty section names and keys are refused as well.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"RunTime", "Export", "/e/\nDaten=/evil/"},
        {"RunTime", "Export", "/e/\rDaten=/evil/"},
        {"RunTime", "Export", "/e/\r\n[RunTime]\r\nDaten=/evil/"},
        {"RunTime", "Export\nDaten", "/evil/"},
        {"RunTime", "Daten=/evil/\nX", "1"},
        {"RunTime", "[RunTime]", "1"},
        {"RunTime\n[Evil", "Daten", "/evil/"},
        {"Run]Time", "Daten", "/evil/"},
        {"", "Daten", "/evil/"},
        {"RunTime", "", "/evil/"},
    };
    for (const auto& c : cases) {
        put(before);
        INIFILESPEC ini(file());
        ini.WRITESTRING(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value));
        EXPECT_FALSE(ini.lastWriteOk()) << c.key << " " << c.value;
        EXPECT_EQ(bytes(), before) << c.key << " " << c.value;
        EXPECT_EQ(ini.GETSTRING("RunTime", "Daten"), "/d/");
    }
}

TEST_F(IniTest, AFailedWriteLeavesTheOldFile)
{
    const QByteArray before = "[RunTime]\nDaten=/d/\nExport=/e/\nMandant=M1\n";
    put(before);
    BreakingIni ini(file());
    ini.WRITESTRING("RunTime", "Mandant", "M2");
    EXPECT_FALSE(ini.lastWriteOk());
    EXPECT_EQ(bytes(), before);
    // CREATE must obey the same rule: when writing the empty contents fails, the old file stays.
    ini.CREATE();
    EXPECT_FALSE(ini.lastWriteOk());
    EXPECT_EQ(bytes(), before);
    // No temporary file stays behind.
    EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList{"Test.INI"});

    // The new contents written whole, but the disk refuses to sync them.
    INIFILESPEC plain(file());
    // The hook is global, so it is removed right after the one write it is meant for and before
    // the checks.
    os::setSyncHook([](int) { return false; });
    plain.WRITESTRING("RunTime", "Mandant", "M2");
    os::setSyncHook(nullptr);
    EXPECT_FALSE(plain.lastWriteOk());
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList{"Test.INI"});

    // An unchanged value does not touch the file at all.
    ini.WRITESTRING("RunTime", "Mandant", "M1");
    EXPECT_TRUE(ini.lastWriteOk());
}

// Written over, a file that could not be read whole would keep only the key
// written: the data folder and the user key would be gone.
TEST_F(IniTest, AFileThatCannotBeReadIsNeverReplaced)
{
    const QByteArray before = "[RunTime]\nDaten=/d/\nNutzerSchluessel=abc\nMandant=M3\n";
    put(before);
    CutReadIni ini(file());
    // The file has 52 bytes, and the 26 that were read already contain the whole Daten line. The
    // empty result shows that a partly read file is discarded and not used as far as it goes.
    EXPECT_EQ(ini.GETSTRING("RunTime", "Daten"), "");
    // Covers a new key, a changed value, a deleted key and a deleted section, because each of them
    // would rewrite the whole file from what was read.
    const std::function<void()> writes[] = {
        [&] { ini.WRITESTRING("Runtime", "WinWidth", "1260"); },
        [&] { ini.WRITESTRING("RunTime", "Daten", "/x/"); },
        [&] { ini.DELETEENTRY("RunTime", "Mandant"); },
        [&] { ini.DELETESECTION("RunTime"); },
    };
    for (const auto& write : writes) {
        write();
        EXPECT_FALSE(ini.lastWriteOk());
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(IniTest, OldFilesInWindows1252AreReadAndRewrittenInUtf8)
{
    // The bytes fc and 80 are ü and € in Windows-1252 but do not form valid UTF-8 here, so the
    // file has to be read in the old encoding.
    put("[RunTime]\r\nName=M\xfcller \x80\r\nMandant=M1\r\n");
    INIFILESPEC ini(file());
    EXPECT_EQ(ini.GETSTRING("RunTime", "Name"), QString::fromUtf8("Müller €"));
    ini.WRITESTRING("RunTime", "Mandant", QString::fromUtf8("Kröte"));
    // The Name line was not edited, yet it is converted too: one file must not mix two encodings.
    EXPECT_EQ(bytes(), "[RunTime]\r\nName=M\xc3\xbcller \xe2\x82\xac\r\nMandant=Kr\xc3\xb6te\r\n");
    EXPECT_EQ(ini.GETSTRING("RunTime", "Name"), QString::fromUtf8("Müller €"));

    // The byte order mark in front must be skipped, or the first line would not be recognised as
    // the section header.
    put("\xef\xbb\xbf[RunTime]\nName=M\xc3\xbcller\n");
    EXPECT_EQ(ini.GETSTRING("RunTime", "Name"), QString::fromUtf8("Müller"));
}

TEST_F(IniTest, FileSpecificationAndSpelling)
{
    INIFILESPEC ini(root + "Velkaro.INI");
    EXPECT_EQ(ini.FULLPATH(), root + "Velkaro.INI");
    EXPECT_EQ(ini.PATH(), root);
    // The name comes without its extension, while PATH() keeps the trailing slash of the folder.
    EXPECT_EQ(ini.FILENAME(), "Velkaro");

    const QString old = QDir::currentPath();
    QDir::setCurrent(root);
    // Asked again after the change, because Qt may report the folder in another form than root,
    // for instance without the trailing slash.
    const QString current = QDir::currentPath();
    INIFILESPEC bare("Talvero.INI");
    // The folder is changed back before FULLPATH() is asked, so the bare name must have been
    // completed when the object was constructed.
    QDir::setCurrent(old);
    EXPECT_EQ(bare.FULLPATH(), current + "/Talvero.INI");

    // The file is found whatever the case of its name on disk.
    put("[RunTime]\nMandant=M3\n", "velkaro.ini");
    EXPECT_EQ(ini.GETSTRING("RunTime", "Mandant"), "M3");
    ini.WRITESTRING("RunTime", "Mandant", "M4");
    EXPECT_EQ(bytes("velkaro.ini"), "[RunTime]\nMandant=M4\n");
    // The write went to the file under its existing spelling; no second file that differs only in
    // case may appear beside it.
    EXPECT_FALSE(QDir(root).entryList().contains("Velkaro.INI"));
}

} // namespace
