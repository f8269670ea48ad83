#include "foundation/text/mem_ini_file.h"
#include "platform/rtl/exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scribane;

namespace {

class IniFile : public ::testing::Test {
protected:
    QString path(const QString& name) const { return FFolder.path() + QLatin1Char('/') + name; }

    QString writeBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    static QByteArray readBytes(const QString& fileName)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir FFolder;
};

QStringList sectionValues(const TQVMemIniFile& ini, const QString& section)
{
    QStringList values;
    ini.ReadSectionValues(section, values);
    return values;
}

} // namespace

TEST_F(IniFile, RoundTripsByteForByte)
{
    const QByteArray bytes = "\xEF\xBB\xBF"
                             "; leading comment\r\n"
                             "\r\n"
                             "[Main]\r\n"
                             "Padded=  two blanks each side  \r\n"
                             "Umlaut=Gr\xC3\xBC\xC3\x9F" "e\r\n"
                             "; a comment inside\r\n"
                             "raw line without equals\r\n"
                             "\r\n"
                             "[Twice]\r\n"
                             "Key=first\r\n"
                             "\r\n"
                             "[Twice]\r\n"
                             "Key=second\r\n"
                             "\r\n";
    const QString file = writeBytes("round.ini", bytes);
    TQVMemIniFile ini(file);
    EXPECT_EQ(ini.Encoding().codePage(), 65001);
    EXPECT_EQ(ini.ReadString("Main", "Padded", "?"), "  two blanks each side  ");
    EXPECT_EQ(ini.ReadString("Main", "Umlaut", "?"), QString::fromUtf8("Grüße"));
    EXPECT_EQ(ini.ReadString("Twice", "Key", "?"), "first");

    ini.UpdateFile();
    EXPECT_EQ(readBytes(file), bytes);
}

TEST_F(IniFile, ParsingRules)
{
    TQVMemIniFile ini{QString()};
    ini.SetStrings({
        "kept before any section",
        "; comment before the first header",
        "[  Spaced Name  ]",
        "  Key   =  value  ",
        "",
        "   ",
        "no equals here",
        "[]",
        "Nameless=yes",
    });

    QStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections, QStringList({"", "Spaced Name", ""}));
    EXPECT_EQ(ini.ReadString("Spaced Name", "Key", "?"), "  value  ");
    EXPECT_EQ(sectionValues(ini, "Spaced Name"), QStringList({"Key=  value  ", "no equals here"}));
    EXPECT_EQ(sectionValues(ini, ""), QStringList({"kept before any section", "; comment before the first header"}));

    QStringList keys;
    ini.ReadSection("Spaced Name", keys);
    EXPECT_EQ(keys, QStringList({"Key", ""}));

    QStringList lines;
    ini.GetStrings(lines);
    EXPECT_EQ(lines, QStringList({"kept before any section", "; comment before the first header", "", "[Spaced Name]", "Key=  value  ",
                                  "no equals here", "", "Nameless=yes", ""}));
}

TEST_F(IniFile, DuplicateSectionsReadAndWriteTheFirst)
{
    TQVMemIniFile ini{QString()};
    ini.SetStrings({"[S]", "A=1", "[S]", "A=2", "B=3"});
    EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "B", "missing"), "missing");
    ini.WriteString("S", "A", "changed");
    ini.WriteString("S", "B", "new");

    QStringList lines;
    ini.GetStrings(lines);
    EXPECT_EQ(lines, QStringList({"[S]", "A=changed", "B=new", "", "[S]", "A=2", "B=3", ""}));

    ini.EraseSection("S");
    EXPECT_EQ(ini.ReadString("S", "A", ""), "2");
}

TEST_F(IniFile, CommentIdentifiersAreWrittenOnce)
{
    TQVMemIniFile ini{QString()};
    ini.WriteString("Sec", "; translated by Anna", "ignored");
    ini.WriteString("Sec", "; translated by Anna", "other");
    ini.WriteString("Sec", "Key", "v");
    EXPECT_EQ(sectionValues(ini, "Sec"), QStringList({"; translated by Anna", "Key=v"}));
}

TEST_F(IniFile, NamesCompareWithoutCaseUnlessCaseSensitive)
{
    TQVMemIniFile ini{QString()};
    ini.SetStrings({"[Form]", "OkButton.Caption=OK"});
    EXPECT_EQ(ini.ReadString("FORM", "OKBUTTON.CAPTION", "?"), "OK");
    EXPECT_TRUE(ini.ValueExists("form", "okbutton.caption"));

    ini.setCaseSensitive(true);
    EXPECT_EQ(ini.ReadString("FORM", "OKBUTTON.CAPTION", "?"), "?");
    EXPECT_EQ(ini.ReadString("Form", "OKBUTTON.CAPTION", "?"), "?");
    EXPECT_EQ(ini.ReadString("Form", "OkButton.Caption", "?"), "OK");
}

TEST_F(IniFile, EditingKeysAndSections)
{
    TQVMemIniFile ini{QString()};
    ini.SetStrings({"[S]", "A=1", "B=2", "A=3"});
    ini.DeleteKey("S", "a");
    EXPECT_EQ(sectionValues(ini, "S"), QStringList({"B=2", "A=3"}));
    EXPECT_EQ(ini.ReadString("S", "A", ""), "3");

    ini.WriteSectionValues("T", {"X=1", "; note"});
    EXPECT_EQ(ini.ReadString("T", "X", ""), "1");
    ini.WriteSectionValues("S", {"C=4"});
    EXPECT_FALSE(ini.ValueExists("S", "B"));
    EXPECT_EQ(ini.ReadString("S", "C", ""), "4");

    ini.Clear();
    QStringList sections;
    ini.ReadSections(sections);
    EXPECT_TRUE(sections.isEmpty());
}

TEST_F(IniFile, TypedReads)
{
    TQVMemIniFile ini{QString()};
    ini.SetStrings({"[N]", "Hex=  0x1F  ", "Dollar=$1F", "Neg=-42", "Junk=12abc", "Big=99999999999", "AllOnes=0xFFFFFFFF",
                    "Float= 2.5 ", "BadFloat=2,5", "Date=2024-03-01", "Time=13:45:10", "Stamp=2024-03-01T13:45:10",
                    "Empty=   "});
    EXPECT_EQ(ini.ReadInteger("N", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("N", "Dollar", 0), 31);
    EXPECT_EQ(ini.ReadInteger("N", "Neg", 0), -42);
    EXPECT_EQ(ini.ReadInteger("N", "Junk", 7), 7);
    EXPECT_EQ(ini.ReadInteger("N", "Big", 7), 7);
    EXPECT_EQ(ini.ReadInteger("N", "AllOnes", 7), -1);
    EXPECT_EQ(ini.ReadInteger("N", "Missing", 7), 7);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "Float", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "BadFloat", 9), 9);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "Empty", 9), 9);
    EXPECT_EQ(ini.ReadDate("N", "Date", {}), QDate(2024, 3, 1));
    EXPECT_EQ(ini.ReadTime("N", "Time", {}), QTime(13, 45, 10));
    EXPECT_EQ(ini.ReadDateTime("N", "Stamp", {}), QDateTime(QDate(2024, 3, 1), QTime(13, 45, 10)));
    EXPECT_EQ(ini.ReadDate("N", "Junk", QDate(2000, 1, 1)), QDate(2000, 1, 1));
}

TEST_F(IniFile, MissingFileIsEmptyAndUpdateFileCreatesIt)
{
    const QString file = path("new.ini");
    TQVMemIniFile ini(file);
    QStringList sections;
    ini.ReadSections(sections);
    EXPECT_TRUE(sections.isEmpty());

    ini.WriteString("Only", "Key", "Value");
    ini.UpdateFile();
    EXPECT_EQ(readBytes(file), QByteArray("\xEF\xBB\xBF[Only]\r\nKey=Value\r\n\r\n"));

    TQVMemIniFile reread(file);
    EXPECT_EQ(reread.ReadString("Only", "Key", ""), "Value");
}

TEST_F(IniFile, EncodingsByMarkAndBySupply)
{
    const QByteArray russian = TEncoding::fromCodePage(1251).encode(QString::fromUtf8("Привет"));
    const QString supplied = writeBytes("ru.ini", "[S]\r\nK=" + russian + "\r\n");
    TQVMemIniFile cyrillic(supplied, TEncoding::fromCodePage(1251));
    EXPECT_EQ(cyrillic.ReadString("S", "K", ""), QString::fromUtf8("Привет"));

    // Without a mark and without a supplied encoding: the legacy ANSI code page.
    TQVMemIniFile legacy(writeBytes("ansi.ini", "[S]\r\nK=caf\xE9\r\n"));
    EXPECT_EQ(legacy.Encoding().codePage(), 1252);
    EXPECT_EQ(legacy.ReadString("S", "K", ""), QString::fromUtf8("café"));

    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : QString::fromUtf8("[S]\r\nK=Ωmega\r\n"))
        utf16 += QByteArray(reinterpret_cast<const char*>(&c), 2);
    const QString wide = writeBytes("wide.ini", utf16);
    TQVMemIniFile unicode(wide);
    EXPECT_EQ(unicode.Encoding().codePage(), 1200);
    EXPECT_EQ(unicode.ReadString("S", "K", ""), QString::fromUtf8("Ωmega"));
    unicode.UpdateFile();
    EXPECT_EQ(readBytes(wide), utf16 + QByteArray("\r\0\n\0", 4));
}

TEST_F(IniFile, ByteOrderMarkWinsOverTheSuppliedEncoding)
{
    const QByteArray bytes = "\xEF\xBB\xBF[global]\r\n1=Gr\xC3\xBC\xC3\x9F" "e\r\n\r\n";
    for (const int codePage : {1251, 1252, 1200}) {
        const QString file = writeBytes("marked.ini", bytes);
        TQVMemIniFile ini(file, TEncoding::fromCodePage(codePage));
        EXPECT_TRUE(ini.SectionExists("global")) << codePage;
        EXPECT_EQ(ini.ReadString("global", "1", "?"), QString::fromUtf8("Grüße")) << codePage;
        EXPECT_EQ(ini.Encoding(), TEncoding::utf8()) << codePage;
        ini.UpdateFile();
        EXPECT_EQ(readBytes(file), bytes) << codePage;
    }
}

TEST_F(IniFile, TextTheCodePageCannotHoldIsWrittenAsUtf8)
{
    const QString file = writeBytes("ansi.ini", "[S]\r\nK=caf\xE9\r\n");
    TQVMemIniFile ini(file);
    ini.WriteString("S", "Greek", QString::fromUtf8("Ωμέγα"));
    ini.UpdateFile();
    EXPECT_EQ(ini.Encoding().codePage(), 65001);

    TQVMemIniFile reread(file);
    EXPECT_EQ(reread.ReadString("S", "K", ""), QString::fromUtf8("café"));
    EXPECT_EQ(reread.ReadString("S", "Greek", ""), QString::fromUtf8("Ωμέγα"));
}

TEST_F(IniFile, FailedWriteRaisesAndLeavesTheFileAlone)
{
    const QString file = writeBytes("keep.ini", "[S]\r\nK=old\r\n");
    TQVMemIniFile ini(file);
    ini.WriteString("S", "K", "new");
    ini.Rename(path("no/such/folder/keep.ini"), false);
    EXPECT_THROW(ini.UpdateFile(), EFCreateError);
    EXPECT_EQ(readBytes(file), QByteArray("[S]\r\nK=old\r\n"));
    EXPECT_EQ(ini.ReadString("S", "K", ""), "new");

    TQVMemIniFile nameless{QString()};
    EXPECT_THROW(nameless.UpdateFile(), EFCreateError);
}

TEST_F(IniFile, RenameWithReloadReadsTheOtherFile)
{
    const QString first = writeBytes("a.ini", "[S]\r\nK=a\r\n");
    const QString second = writeBytes("b.ini", "[S]\r\nK=b\r\n");
    TQVMemIniFile ini(first);
    ini.Rename(second, true);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "b");
    ini.Rename(path("gone.ini"), true);
    EXPECT_FALSE(ini.SectionExists("S"));
}
