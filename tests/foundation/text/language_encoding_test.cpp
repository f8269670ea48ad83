#include "foundation/text/encoding_detection.h"
#include "foundation/text/mem_ini_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scribane;

namespace {

const QString russianText = QString::fromUtf8(
    "[global]\r\n"
    "1=Поиск и замена текста во многих документах одновременно.\r\n"
    "2=Выберите папку с документами, задайте строки поиска и замены, затем нажмите кнопку запуска.\r\n"
    "3=Программа сохранит отчёт о каждом изменённом документе.\r\n");

class EncodingDetection : public ::testing::Test {
protected:
    QString path(const QString& name) const { return FFolder.path() + QLatin1Char('/') + name; }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    // The cache's code pages, one "name=code page" line each; "<none>"
    // without a cache file.
    QString cache() const
    {
        if (!QFile::exists(path("encodings.cfg")))
            return "<none>";
        QStringList lines;
        TQVMemIniFile(path("encodings.cfg")).ReadSectionValues("CodePages", lines);
        return lines.join(' ');
    }

    // Sets the cached code page of `name`, keeping what else is recorded.
    void setCachedCodePage(const QString& name, int codePage) const
    {
        TQVMemIniFile ini(path("encodings.cfg"));
        ini.WriteString("CodePages", name, QString::number(codePage));
        ini.UpdateFile();
    }

    QTemporaryDir FFolder;
};

} // namespace

TEST_F(EncodingDetection, Windows1251FileIsDetectedAndCached)
{
    const QString file = write("Russian.ini", TEncoding::fromCodePage(1251).encode(russianText));
    const TEncoding encoding = DetectCharacterEncoding(file, false);
    EXPECT_EQ(encoding.codePage(), 1251);
    EXPECT_EQ(cache(), "Russian.ini=1251");
    EXPECT_EQ(encoding.decode(TEncoding::fromCodePage(1251).encode(russianText)), russianText);
}

TEST_F(EncodingDetection, CachedAnswersAndFailures)
{
    const QString russian = write("Russian.ini", TEncoding::fromCodePage(1251).encode(russianText));
    const QString ascii = write("Plain.ini", "[global]\r\n1=plain\r\n");
    EXPECT_EQ(DetectCharacterEncoding(russian, false).codePage(), 1251);
    EXPECT_EQ(DetectCharacterEncoding(ascii, false), TEncoding::ascii());

    // A recorded failure is detected again.
    setCachedCodePage("russian.INI", -1);
    EXPECT_EQ(DetectCharacterEncoding(russian, false).codePage(), 1251);
    EXPECT_EQ(cache(), "Russian.ini=1251 Plain.ini=0");

    // A cached answer is taken without looking at the file; forcing detects anew.
    setCachedCodePage("Plain.ini", 1251);
    EXPECT_EQ(DetectCharacterEncoding(ascii, false).codePage(), 1251);
    EXPECT_EQ(DetectCharacterEncoding(ascii, true), TEncoding::ascii());
    EXPECT_EQ(cache(), "Russian.ini=1251 Plain.ini=0");

    // A cached 0 is the legacy ANSI code page, not ASCII.
    EXPECT_EQ(DetectCharacterEncoding(ascii, false), TEncoding::ansi());
}

TEST_F(EncodingDetection, ACachedAnswerHoldsOnlyWhileSizeAndTimeAreUnchanged)
{
    const QString file = write("Deutsch.ini", "[global]\r\n1=plain\r\n");
    EXPECT_EQ(DetectCharacterEncoding(file, false), TEncoding::ascii());
    setCachedCodePage("Deutsch.ini", 1253);
    EXPECT_EQ(DetectCharacterEncoding(file, false).codePage(), 1253);

    struct {
        const char* change;
        QByteArray bytes; // empty: the file stays, the cache loses its stamp
        int seconds;      // added to the file's time
        int expected;     // 20127: ASCII
    } cases[] = {{"an older cached answer without a stamp", {}, 0, 20127},
                 {"time", "[global]\r\n1=PLAIN\r\n", 3600, 20127},
                 {"size", TEncoding::fromCodePage(1251).encode(russianText), 0, 1251}};
    for (const auto& c : cases) {
        if (c.bytes.isEmpty()) {
            write("encodings.cfg", "[CodePages]\r\nDeutsch.ini=1253\r\n");
        } else {
            setCachedCodePage("Deutsch.ini", 1253);
            const QDateTime before = QFileInfo(file).lastModified();
            write("Deutsch.ini", c.bytes);
            QFile touched(file);
            ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
            ASSERT_TRUE(touched.setFileTime(before.addSecs(c.seconds), QFileDevice::FileModificationTime));
        }
        EXPECT_EQ(DetectCharacterEncoding(file, false).codePage(), c.expected) << c.change;
    }
}

TEST_F(EncodingDetection, AByteOrderMarkWinsOverTheCache)
{
    const QString file = write("Deutsch.ini", "\xEF\xBB\xBF[global]\r\n1=Gr\xC3\xBC\xC3\x9F" "e\r\n");
    write("encodings.cfg", "[CodePages]\r\nDeutsch.ini=1251\r\n");
    EXPECT_EQ(DetectCharacterEncoding(file, false), TEncoding::utf8());
}

TEST_F(EncodingDetection, ForgettingDropsOnlyThatFilesAnswer)
{
    const QString german = write("Deutsch.ini", "[global]\r\n1=plain\r\n");
    const QString russian = write("Russian.ini", TEncoding::fromCodePage(1251).encode(russianText));
    DetectCharacterEncoding(german, false);
    DetectCharacterEncoding(russian, false);
    ForgetCachedEncoding(german);
    EXPECT_EQ(cache(), "Russian.ini=1251");
    TQVMemIniFile ini(path("encodings.cfg"));
    EXPECT_FALSE(ini.ValueExists("FileStamps", "Deutsch.ini"));
    EXPECT_TRUE(ini.ValueExists("FileStamps", "Russian.ini"));

    ForgetCachedEncoding(path("Elsewhere.ini")); // nothing recorded: the cache stays as it is
    EXPECT_EQ(cache(), "Russian.ini=1251");
}

TEST_F(EncodingDetection, ArabicFilesAreWindows1256WithoutDetection)
{
    for (const char* name : {"arabic.ini", "AR.INI"}) {
        const QString file = write(name, "[global]\r\n1=plain ASCII\r\n");
        EXPECT_EQ(DetectCharacterEncoding(file, false).codePage(), 1256) << name;
    }
    EXPECT_EQ(cache(), "arabic.ini=1256 AR.INI=1256");
}

TEST_F(EncodingDetection, MissingFileGivesNoEncodingAndRecordsNothing)
{
    EXPECT_TRUE(DetectCharacterEncoding(path("Gone.ini"), false).isNull());
    EXPECT_EQ(cache(), "<none>");
}

TEST_F(EncodingDetection, NoticeIsShownWhileDetectingAndClosedAfterwards)
{
    QStringList events;
    const TDetectionNoticeHooks previous = SetDetectionNoticeHooks(
        {[&](const QString& text) { events << text; }, [&] { events << "closed"; }});
    const QString file = write("German.ini", "[global]\r\n1=Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\r\n");
    EXPECT_EQ(DetectCharacterEncoding(file, false).codePage(), 65001);
    EXPECT_EQ(DetectCharacterEncoding(file, false).codePage(), 65001); // cached: no notice
    EXPECT_TRUE(DetectCharacterEncoding(path("Gone.ini"), false).isNull());
    SetDetectionNoticeHooks(previous);
    EXPECT_EQ(events, QStringList({"Detecting language charset for \"German.ini\". This may take a couple minutes, "
                                   "but is only done once per language.",
                                   "closed",
                                   "Detecting language charset for \"Gone.ini\". This may take a couple minutes, "
                                   "but is only done once per language.",
                                   "closed"}));
}

TEST(Charsets, DetectorResults)
{
    EXPECT_EQ(DetectCharset("plain text only").CodePage, 0);
    EXPECT_EQ(DetectCharset("plain text only").Name, "ASCII");
    const TCharsetInfo utf8 = DetectCharset(QString::fromUtf8("Grüße aus Köln, schöne Straße").toUtf8());
    EXPECT_EQ(utf8.CodePage, 65001);
    EXPECT_EQ(utf8.Language, "Unicode");
    EXPECT_EQ(DetectCharset(QByteArray()).CodePage, -1);
}

TEST(Charsets, CodePagesThisMachineConverts)
{
    for (int codePage : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 855, 866,
                         10007, 20866, 28595, 28597, 28598, 50222, 50225, 50227, 51932, 51949, 52936, 54936, 65001,
                         1200, 1201, 12000, 12001})
        EXPECT_TRUE(TEncoding::isValidCodePage(codePage)) << codePage;
    EXPECT_FALSE(TEncoding::isValidCodePage(1361)); // Johab: no converter
    EXPECT_FALSE(TEncoding::isValidCodePage(12345));
}
