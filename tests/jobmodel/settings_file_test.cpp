// The settings file: its form, a round trip of every option and two lines,
// the default file, and files that cannot be read.

#include "settings_fixture.h"
#include "tests/support/failing_writes.h"

#include "officedialogs/word_dialog_arguments.h"
#include "persistence/type_info.h"
#include "persistence/xml_document.h"
#include "tests/foundation/log_capture.h"

#include <QFile>

namespace scribane::testing {
namespace {

using SettingsFile = SettingsTest;
using officedialogs::TWordFormatFontArgs;

// A value unlike the property's default.
QVariant changedValue(const TPropInfo& info, const QVariant& current)
{
    // LogLevel is handled before the type switch so that it gets a fixed, named level. The round
    // trip then expects the text llDebug in the file, and expects loading to switch the process to
    // that level.
    if (info.Name == QLatin1String("LogLevel"))
        return static_cast<int>(llDebug);
    if (info.Name == QLatin1String("ScanForFiles"))
        return current; // follows FileMode
    // The change is chosen by the runtime type of the current value. Any type not listed below is
    // returned as it is, so that property keeps its default and the comparisons still pass.
    switch (current.typeId()) {
    case QMetaType::Bool: return !current.toBool();
    // For example, an Int property at 0 becomes 3.
    case QMetaType::Int: return current.toInt() + 3;
    // The day number is offset by the length of the property's name, so date properties with names
    // of different lengths get different moments. A nine-letter name gives day 46009.25, a quarter
    // of a day past midnight.
    case QMetaType::QDateTime: return DaysToDateTime(46000.25 + info.Name.size());
    // Putting the name into the text gives each string property its own value, and the non-ASCII
    // letter exercises the file's text encoding. For ISOName the result is "value of ISOName é".
    case QMetaType::QString: return QStringLiteral("value of %1 \u00e9").arg(info.Name);
    default: return current;
    }
}

// Every simple published property set to a changed value, and two lines, the
// second with Font formatting to find and to apply.
std::unique_ptr<TSettings> settingsWithEverythingChanged()
{
    auto settings = create<TSettings>();
    // Class-typed properties are skipped because changedValue only makes simple values. The lines
    // are filled in separately below.
    for (int i = 0; i < settings->AllPropertyCount(); ++i) {
        const TPropInfo* info = settings->AllProperty(i)->PropInfo;
        if (info->Kind == tkClass)
            continue;
        // The current, default value is read first so that changedValue can derive a different one
        // from it.
        SetPropValue(settings.get(), *info, changedValue(*info, GetPropValue(settings.get(), *info, false)));
    }
    // These calls come after the loop, so their explicit values replace whatever the loop wrote
    // for the same properties.
    settings->SetFileMode(2);
    settings->SetPassword(QStringLiteral("open s\u00e9same"));
    settings->SetUnprotectPassword(QStringLiteral("unprotect me"));
    // PasswordEncrypted is set to false here. Yet the round trip finds True in the file and true
    // after loading, so saving enciphers the passwords whatever this flag says.
    settings->SetPasswordEncrypted(false);
    auto first = TSearchLine::create1("alpha", "beta", 1, 3, true, false, true, 1, 255, true, false);
    // The second line has an empty replacement. It is later added with an empty list string, so
    // the file shows one item without a value element.
    auto second = TSearchLine::create2("gamma", "", 5, 8, false, true, false, 2, 65535, false, true, true, true, "", "");
    // Font formatting is put on both the search side and the replace side of the second line. The
    // round trip later checks that the serialized formatting still holds Bold.
    second->SearchOfficeDlgAttr()->Arguments<TWordFormatFontArgs>()->SetOfficeValue("Bold", ole::OleVariant(true));
    second->ReplaceOfficeDlgAttr()->Arguments<TWordFormatFontArgs>()->SetOfficeValue("Points",
                                                                                      ole::OleVariant(14.5f));
    // release() hands the raw pointers to the list. SetOwnsObjects(true) then marks the list as
    // their owner, and every loaded object in these tests gets the same call.
    settings->SearchLines()->AddObject(QStringLiteral("alpha"), first.release());
    settings->SearchLines()->AddObject(QString(), second.release());
    settings->SearchLines()->SetOwnsObjects(true);
    return settings;
}

// Compares the lines of two settings objects by list string and by every property of each line.
// Each property is read through the expected line's type info on both objects, so both must be
// TSearchLine.
void expectSameLines(const TSettings& expected, const TSettings& actual)
{
    // A count mismatch stops the helper here, so the loop below never indexes past the shorter
    // list. An ASSERT only returns from this helper, not from the calling test.
    ASSERT_EQ(actual.SearchLines()->Count(), expected.SearchLines()->Count());
    for (int i = 0; i < expected.SearchLines()->Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual.SearchLines()->Strings(i), expected.SearchLines()->Strings(i));
        const TSearchLine* want = expected.SearchLine(i);
        const TSearchLine* got = actual.SearchLine(i);
        ASSERT_NE(got, nullptr);
        for (int p = 0; p < want->AllPropertyCount(); ++p) {
            const TPropInfo& info = *want->AllProperty(p)->PropInfo;
            EXPECT_EQ(GetPropValue(got, info, false), GetPropValue(want, info, false)) << info.Name.toStdString();
        }
    }
}

// Returns the names of the direct child elements in document order, so tests can check the order
// in which properties are written.
QStringList elementNames(const XmlNode* node)
{
    QStringList names;
    for (int i = 0; i < node->elementCount(); ++i)
        names << node->elementAt(i)->name();
    return names;
}

TEST_F(SettingsFile, RoundTripOfEveryOptionAndTwoLines)
{
    installContext();
    auto settings = settingsWithEverythingChanged();
    // The space in the file name checks that saving takes such paths and records them unchanged as
    // CurrentFileName.
    const QString fileName = root + QStringLiteral("jobs/every option.SBJ");
    settings->saveToFile(fileName);
    EXPECT_EQ(settings->CurrentFileName(), fileName);

    const QByteArray bytes = readFile(fileName);
    // Only the first 200 bytes are searched, so the XML declaration, the leading comment and the
    // root element with its UseRTTI attribute must all stay near the top of the file.
    const QByteArray head = bytes.left(200);
    EXPECT_TRUE(head.startsWith("<?xml")) << head.constData();
    EXPECT_TRUE(head.contains("<!--Scribane ")) << head.constData();
    EXPECT_TRUE(head.contains(" from https://www.quorvel.com-->")) << head.constData();
    EXPECT_TRUE(head.contains("<settings UseRTTI=\"True\">")) << head.constData();

    const XmlDocument doc = XmlDocument::parse(bytes);
    const XmlNode* rootNode = doc.root();
    // The expected elements are every property's persisted name in property order, with
    // SharePointPassword left out because it is never written.
    QStringList expectedNames;
    for (int i = 0; i < settings->AllPropertyCount(); ++i)
        if (settings->AllProperty(i)->PropInfo->Name != QLatin1String("SharePointPassword"))
            expectedNames << settings->GetPropertyPersistName(settings->AllProperty(i));
    EXPECT_EQ(elementNames(rootNode), expectedNames);
    // These two checks make sure the list compared above is not empty and holds these persisted
    // names.
    EXPECT_TRUE(expectedNames.contains("IncludeSubdirs"));
    EXPECT_TRUE(expectedNames.contains("FromFilename"));
    // The enum is stored as its name, not as its number.
    EXPECT_EQ(rootNode->findElement("LogLevel")->text(), QStringLiteral("llDebug"));
    // The file says True even though the object held false when it was saved.
    EXPECT_EQ(rootNode->findElement("PasswordEncrypted")->text(), QStringLiteral("True"));
    // Both passwords are stored as the output of EncipherSettingsPassword. The byte search below
    // checks that the plain unprotect password appears nowhere in the file.
    EXPECT_EQ(rootNode->findElement("Password")->text(), EncipherSettingsPassword(settings->Password()));
    EXPECT_EQ(rootNode->findElement("UnprotectPassword")->text(),
              EncipherSettingsPassword(settings->UnprotectPassword()));
    EXPECT_FALSE(bytes.contains("unprotect me"));

    const XmlNode* lines = rootNode->findElement("SearchLines");
    ASSERT_EQ(lines->elementCount(), 2);
    const XmlNode* firstItem = lines->elementAt(0);
    EXPECT_EQ(firstItem->name(), QStringLiteral("item"));
    EXPECT_EQ(firstItem->findElement("value")->text(), QStringLiteral("alpha"));
    // The second item, added with an empty string, has no value element at all.
    EXPECT_EQ(lines->elementAt(1)->findElement("value"), nullptr);
    const XmlNode* lineObject = firstItem->findElement("object");
    EXPECT_EQ(lineObject->attribute("classname"), QStringLiteral("TSearchLine"));
    // Only the first five children of a line object are pinned, and in this order.
    EXPECT_EQ(elementNames(lineObject).mid(0, 5),
              (QStringList{"FindWhat", "ReplaceWith", "Ranges", "MatchCase", "WholeWord"}));

    // The level is set to Info first, so finding Debug afterwards proves that loading applied the
    // file's LogLevel to the whole process. The fixture puts the level back in TearDown.
    SetGlobalLogLevel(llInfo);
    auto loaded = create<TSettings>();
    loaded->loadFromFile(fileName);
    EXPECT_EQ(GetGlobalLogLevel(), llDebug) << "the file's LogLevel sets the process level";
    EXPECT_EQ(loaded->CurrentFileName(), fileName);
    for (int i = 0; i < settings->AllPropertyCount(); ++i) {
        const TPropInfo& info = *settings->AllProperty(i)->PropInfo;
        // Class properties are compared by expectSameLines. PasswordEncrypted differs by design
        // (false when saved, true when loaded), and SharePointPassword is never saved.
        if (info.Kind == tkClass || info.Name == QLatin1String("PasswordEncrypted") ||
            info.Name == QLatin1String("SharePointPassword"))
            continue;
        EXPECT_EQ(GetPropValue(loaded.get(), info, false), GetPropValue(settings.get(), info, false))
            << info.Name.toStdString();
    }
    EXPECT_TRUE(loaded->PasswordEncrypted());
    expectSameLines(*settings, *loaded);
    // The Font formatting of the second line comes back through its serialized form.
    EXPECT_TRUE(loaded->SearchLine(1)->SearchOfficeDlgAttrSerialized().contains("Bold"));
    loaded->SearchLines()->SetOwnsObjects(true);
}

// A file read and written again is the same byte for byte, and so is a
// copy of the settings: whether a line's records were ever made (loading
// makes them, a new or copied line has none until it is saved) never shows.
TEST_F(SettingsFile, AFileReadAndWrittenAgainIsTheSameByteForByte)
{
    installContext();
    auto settings = settingsWithEverythingChanged();
    // Two hundred more lines make the file long. Any difference in how freshly made lines and
    // loaded lines are written would then break the byte comparison.
    for (int i = 0; i < 200; ++i)
        settings->SearchLines()->AddObject(QString(), TSearchLine::create1(QStringLiteral("term%1").arg(i),
                                                                           QStringLiteral("TERM%1").arg(i), 0, 1, true,
                                                                           i % 2 == 0, false, 0, 0, false, false)
                                                          .release());
    const QString first = root + QStringLiteral("jobs/first.SBJ");
    settings->saveToFile(first);

    auto loaded = create<TSettings>();
    loaded->loadFromFile(first);
    loaded->SearchLines()->SetOwnsObjects(true);
    const QString again = root + QStringLiteral("jobs/again.SBJ");
    loaded->saveToFile(again);
    // The file written from the loaded object must equal the first file byte for byte.
    EXPECT_EQ(readFile(again), readFile(first));

    // Clone returns a base pointer, hence the cast below. The copy is compared with the first
    // file, not only with the reloaded one.
    const auto copy = settings->Clone(false);
    const QString copied = root + QStringLiteral("jobs/copied.SBJ");
    static_cast<TSettings*>(copy.get())->saveToFile(copied);
    EXPECT_EQ(readFile(copied), readFile(first));
}

// A settings file that cannot be written whole raises and keeps the job the
// file held.
TEST_F(SettingsFile, ASaveThatCannotBeWrittenRaisesAndKeepsTheOldFile)
{
    installContext();
    auto settings = settingsWithEverythingChanged();
    const QString file = root + QStringLiteral("jobs/kept.SBJ");
    settings->saveToFile(file);
    const QByteArray before = readFile(file);
    for (int i = 0; i < 3; ++i)
        settings->SearchLines()->AddObject(QString(), TSearchLine::create1(QStringLiteral("term%1").arg(i),
                                                                           QStringLiteral("TERM%1").arg(i), 0, 1, true,
                                                                           false, false, 0, 0, false, false)
                                                          .release());
    {
        // FileSizeCap limits how large a written file may grow while it is in scope, here to 10
        // bytes above the old file: a 5000-byte file gives a cap of 5010. The three added lines
        // make the new content larger than that, so the write fails partway.
        const FileSizeCap cap(static_cast<rlim_t>(before.size()) + 10);
        EXPECT_THROW(settings->saveToFile(file), EInOutError);
    }
    // The target still holds its earlier bytes, so a failed save never leaves the file truncated
    // or half written.
    EXPECT_EQ(readFile(file), before);
}

TEST_F(SettingsFile, ChangingTheKeyChangesTheStoredPasswords)
{
    installContext();
    auto settings = create<TSettings>();
    settings->SetPassword(QStringLiteral("Secret1"));
    const QString fileName = root + QStringLiteral("key.SBJ");
    settings->saveToFile(fileName);
    const QString builtIn = XmlDocument::parse(readFile(fileName)).root()->findElement("Password")->text();
    // The exact enciphered text is pinned for the built-in key, so any change in how passwords are
    // enciphered shows up here.
    EXPECT_EQ(builtIn, QStringLiteral("bVNzhuqEIHKM0rY1SjM="));

    // Setting a key changes the enciphered text in the next save. The fixture resets the key in
    // TearDown so that other tests keep the built-in one.
    SetSettingsFileKey(QStringLiteral("another key"));
    settings->saveToFile(fileName);
    EXPECT_EQ(XmlDocument::parse(readFile(fileName)).root()->findElement("Password")->text(),
              QStringLiteral("q877N5MXVVVtACzWjYQ="));
    auto loaded = create<TSettings>();
    // Loading with the same key gives the plain password back.
    loaded->loadFromFile(fileName);
    EXPECT_EQ(loaded->Password(), QStringLiteral("Secret1"));
}

// The file's own flag decides: a plain password after an enciphered file is
// not deciphered into garbage.
TEST_F(SettingsFile, APlainPasswordWithoutTheFlagStaysPlain)
{
    installContext();
    auto settings = create<TSettings>();
    settings->SetPassword(QStringLiteral("Secret1"));
    const QString enciphered = root + QStringLiteral("enciphered.SBJ");
    settings->saveToFile(enciphered);
    const QString plain = root + QStringLiteral("plain.sbj");
    // This file has no PasswordEncrypted element, so its passwords must be taken as written. That
    // includes the unprotect value, whose form resembles enciphered text.
    writeFile(plain, "<?xml version=\"1.0\"?>\n<settings UseRTTI=\"True\">\n"
                     "  <Password>plain text</Password>\n  <UnprotectPassword>Xws=</UnprotectPassword>\n"
                     "</settings>\n");
    auto loaded = create<TSettings>();
    // Loading the enciphered file first sets the flag to true. The next load must then reset it
    // rather than keep the old value.
    loaded->loadFromFile(enciphered);
    EXPECT_EQ(loaded->Password(), QStringLiteral("Secret1"));
    loaded->loadFromFile(plain);
    EXPECT_EQ(loaded->Password(), QStringLiteral("plain text"));
    EXPECT_EQ(loaded->UnprotectPassword(), QStringLiteral("Xws="));
    EXPECT_FALSE(loaded->PasswordEncrypted());
}

// A SharePoint password is never written to a settings file, not even
// enciphered; one that an earlier version wrote there is still read (the log
// says once to move it), and a file without one does not inherit the
// previous file's.
TEST_F(SettingsFile, TheSharePointPasswordIsNeverWrittenButAnEarlierFilesIsRead)
{
    installContext();
    // The non-ASCII letters make the password's UTF-8 bytes differ from its Latin-1 bytes, so the
    // byte searches below check the encoding the file would use.
    const QString password = QStringLiteral("Share-Heron \u00e9\u4e2d-629");
    auto settings = create<TSettings>();
    settings->SetStartFolder(QStringLiteral("https://ann@127.0.0.1:8443/dav/Shared%20Documents/"));
    settings->SetSharePointPassword(password);
    const QString saved = root + QStringLiteral("saved.SBJ");
    settings->saveToFile(saved);
    QByteArray bytes = readFile(saved);
    // The file holds neither the plain password, nor its enciphered form, nor even the element
    // name.
    EXPECT_FALSE(bytes.contains(password.toUtf8())) << bytes.constData();
    EXPECT_FALSE(bytes.contains(EncipherSettingsPassword(password).toUtf8())) << bytes.constData();
    EXPECT_FALSE(bytes.contains("SharePointPassword")) << bytes.constData();

    // The file as an earlier version wrote it.
    const QString earlier = root + QStringLiteral("earlier \u00e9.SBJ");
    // Inserts an enciphered SharePointPassword element just before the closing root tag.
    bytes.replace("</settings>", "<SharePointPassword>" + EncipherSettingsPassword(password).toUtf8() +
                                     "</SharePointPassword></settings>");
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList warnings;
    auto loaded = create<TSettings>();
    {
        // The capture collects warnings while it is in scope. The file is loaded twice, yet only
        // one SharePointPassword warning may appear.
        LogCapture log(llWarn);
        loaded->loadFromFile(earlier);
        EXPECT_EQ(loaded->SharePointPassword(), password);
        loaded->loadFromFile(earlier);
        warnings = log.entries().filter(QStringLiteral("SharePointPassword"));
    }
    ASSERT_EQ(warnings.size(), 1) << qPrintable(warnings.join(QLatin1Char('\n')));
    // The warning names the file and the place to move the password to, but not the password
    // itself.
    EXPECT_TRUE(warnings[0].contains(earlier)) << qPrintable(warnings[0]);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("~/.netrc"))) << qPrintable(warnings[0]);
    EXPECT_FALSE(warnings[0].contains(QStringLiteral("Share-Heron"))) << qPrintable(warnings[0]);
    // Saved again, the file loses it.
    loaded->saveToFile(earlier);
    EXPECT_FALSE(readFile(earlier).contains("SharePointPassword"));

    // A file without the element clears the password that the previous load set.
    loaded->loadFromFile(saved);
    EXPECT_EQ(loaded->SharePointPassword(), QString());
}

TEST_F(SettingsFile, LoadUntitledCreatesTheUserFileAndStaysUntitled)
{
    installContext();
    auto settings = create<TSettings>();
    settings->SetISOName(QStringLiteral("Revision"));
    // LoadUntitled writes settings.SBJ into the user folder but leaves CurrentFileName empty. The
    // user file it writes holds the ISOName that was set just before the call.
    settings->LoadUntitled();
    const QString userFile = userFolder() + QStringLiteral("settings.SBJ");
    EXPECT_TRUE(QFileInfo(userFile).isFile());
    EXPECT_EQ(settings->CurrentFileName(), QString());
    auto loaded = create<TSettings>();
    loaded->loadFromFile(userFile);
    EXPECT_EQ(loaded->ISOName(), QStringLiteral("Revision"));
}

TEST_F(SettingsFile, TheDefaultFileComesFromTheProgramFolderNeverTheCurrentFolder)
{
    installContext();
    auto source = create<TSettings>();
    source->SetISOName(QStringLiteral("installed"));
    // The program folder gets a file with a lowercase extension, and the current folder gets one
    // with a different ISOName, so the name loaded shows which file was read.
    source->saveToFile(installFolder() + QStringLiteral("settings.sbj"));
    source->SetISOName(QStringLiteral("current folder"));
    const QString currentFolder = root + QStringLiteral("cwd/");
    QDir().mkpath(currentFolder);
    source->saveToFile(currentFolder + QStringLiteral("settings.SBJ"));

    const QString previous = QDir::currentPath();
    // The current folder is changed only around LoadUntitled and is put back before the checks, so
    // a failed check never leaves the process in this folder.
    ASSERT_TRUE(QDir::setCurrent(currentFolder));
    auto settings = create<TSettings>();
    EXPECT_NO_THROW(settings->LoadUntitled());
    QDir::setCurrent(previous);
    EXPECT_EQ(settings->ISOName(), QStringLiteral("installed"));
    // Loading from the program folder still creates the user's file.
    EXPECT_TRUE(QFileInfo(userFolder() + QStringLiteral("settings.SBJ")).isFile());
}

TEST_F(SettingsFile, AnExistingUserFileIsNeverOverwritten)
{
    installContext();
    auto source = create<TSettings>();
    source->SetISOName(QStringLiteral("installed"));
    source->saveToFile(installFolder() + QStringLiteral("settings.SBJ"));
    source->SetISOName(QStringLiteral("the user's"));
    // Another letter case of the extension is the same settings file.
    const QString userFile = userFolder() + QStringLiteral("settings.sbj");
    // The user's file is written with a lowercase extension.
    source->saveToFile(userFile);
    const QByteArray before = readFile(userFile);

    auto settings = create<TSettings>();
    settings->LoadUntitled();
    EXPECT_EQ(settings->ISOName(), QStringLiteral("the user's"));
    EXPECT_EQ(readFile(userFile), before);
    // No second user file with the uppercase extension was created beside it.
    EXPECT_FALSE(QFileInfo::exists(userFolder() + QStringLiteral("settings.SBJ")));
}

TEST_F(SettingsFile, UnknownElementsAreSkipped)
{
    installContext();
    const QString fileName = root + QStringLiteral("newer.SBJ");
    // The unknown element comes before a known one, so skipping it must not stop the reading of
    // later elements.
    writeFile(fileName, "<?xml version=\"1.0\"?>\n<settings UseRTTI=\"True\">\n  <NewerOption>7</NewerOption>\n"
                        "  <ISOName>Rev</ISOName>\n</settings>\n");
    auto settings = create<TSettings>();
    settings->loadFromFile(fileName);
    EXPECT_EQ(settings->ISOName(), QStringLiteral("Rev"));
}

// Describes one unreadable file. The label names the case and its file, and messagePart is text
// the error message must contain; an empty part puts no demand on the message text.
struct BadFile {
    const char* what;
    QByteArray content;
    const char* messagePart;
};

TEST_F(SettingsFile, AFileThatCannotBeReadRaisesAndChangesNothing)
{
    installContext();
    auto good = settingsWithEverythingChanged();
    const QString goodFile = root + QStringLiteral("good.SBJ");
    good->saveToFile(goodFile);
    const QByteArray goodBytes = readFile(goodFile);
    // A valid line comes before the failing part in some cases, so a load that had been half
    // applied would show up as a changed list of lines.
    const QByteArray lineObject = "<item><object classname=\"TSearchLine\"><FindWhat>x</FindWhat></object></item>";

    const BadFile cases[] = {
        {"not XML", "hello, this is not a settings file", "This is not a settings file (it holds no XML)"},
        {"empty", "", ""},
        {"cut short", goodBytes.left(goodBytes.size() / 2), ""},
        {"another program's XML", "<?xml version=\"1.0\"?><html><body>hi</body></html>", "\"html\""},
        {"unknown class",
         "<settings UseRTTI=\"True\"><SearchLines>" + lineObject +
             "<item><object classname=\"TNoSuchLine\"><FindWhat>y</FindWhat></object></item>"
             "</SearchLines></settings>",
         "TNoSuchLine"},
        {"wrong type", "<settings UseRTTI=\"True\"><ISOName>new</ISOName><RestartDocCount>many</RestartDocCount>"
                       "<SearchLines>" + lineObject + "</SearchLines></settings>",
         "RestartDocCount"},
        {"bad formatting", "<settings UseRTTI=\"True\"><SearchLines><item><object classname=\"TSearchLine\">"
                           "<SearchOfficeDlgAttrSerialized>{\"List\":[</SearchOfficeDlgAttrSerialized>"
                           "</object></item></SearchLines></settings>",
         ""},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        // The label becomes the file name, for example bad/cut short.SBJ.
        const QString fileName = root + QStringLiteral("bad/%1.SBJ").arg(QLatin1String(c.what));
        writeFile(fileName, c.content);
        auto settings = settingsWithEverythingChanged();
        // Loading the good file makes the object match a fresh settingsWithEverythingChanged and
        // sets its CurrentFileName. The level is set to Info afterwards because the good file
        // switches it to Debug.
        settings->loadFromFile(goodFile);
        SetGlobalLogLevel(llInfo);
        try {
            settings->loadFromFile(fileName);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            // Every error message ends with " in file " followed by the full path.
            EXPECT_TRUE(e.message().endsWith(QStringLiteral(" in file ") + fileName)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.messagePart))) << e.message().toStdString();
        }
        // The failed load does not rewrite the bad file.
        EXPECT_EQ(readFile(fileName), c.content);
        EXPECT_EQ(settings->CurrentFileName(), goodFile);
        EXPECT_EQ(GetGlobalLogLevel(), llInfo) << "the level before the failed load";
        // A fresh object with every option changed holds the same values as the good file, so it
        // serves as the expected state.
        auto reference = settingsWithEverythingChanged();
        for (int i = 0; i < reference->AllPropertyCount(); ++i) {
            const TPropInfo& info = *reference->AllProperty(i)->PropInfo;
            // No settings file holds a SharePoint password.
            if (info.Kind != tkClass && info.Name != QLatin1String("PasswordEncrypted") &&
                info.Name != QLatin1String("SharePointPassword")) {
                EXPECT_EQ(GetPropValue(settings.get(), info, false), GetPropValue(reference.get(), info, false))
                    << info.Name.toStdString();
            }
        }
        // The object is still marked as encrypted, as the good file set it, since a failed load
        // changes nothing.
        EXPECT_TRUE(settings->PasswordEncrypted()) << "as the good file said";
        expectSameLines(*reference, *settings);
        // The list still owns its lines after the failed load.
        EXPECT_TRUE(settings->SearchLines()->OwnsObjects());
    }
}

TEST_F(SettingsFile, SavingWhereNoFolderCanBeMadeRaises)
{
    installContext();
    // A plain file named "a file" sits where the folder would have to be created, so the folder
    // cannot be made.
    writeFile(root + QStringLiteral("a file"), "x");
    auto settings = create<TSettings>();
    const QString fileName = root + QStringLiteral("a file/job.SBJ");
    EXPECT_THROW(settings->saveToFile(fileName), Exception);
    // A failed save leaves CurrentFileName unset.
    EXPECT_EQ(settings->CurrentFileName(), QString());
}

} // namespace
} // namespace scribane::testing
