// Loading: the round trip over every mode, version and flag combination, the
// tolerance for changed classes, format detection and refused input.

#include "format_classes.h"
#include "test_classes.h"

#include "persistence/object_loader.h"
#include "persistence/object_saver.h"
#include "persistence/obscuring.h"
#include "tests/support/test_environment.h"

#include <QBuffer>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// Removes the spaces and then decodes the hex, so "01 00" gives the two bytes 0x01 and 0x00.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// With a parent the note also joins that Qt parent while the returned pointer still holds it, so
// callers release it into a parent or list to avoid deleting it twice.
std::unique_ptr<TNote> note(const QString& title, int size, QObject* parent = nullptr)
{
    auto n = create<TNote>();
    n->SetTitle(title);
    n->SetSize(size);
    if (parent)
        n->setParent(parent);
    return n;
}

// Gives every property kind the serializer handles a value away from its default. That includes
// non-ASCII and XML-special text, negative and full-range integers, a set, a char, a date-time, a
// child, a string list whose middle line carries an object, and an object list with a nil slot and
// a nested holder. NilChild is left nil, which compact binary saving refuses.
std::unique_ptr<TAllTypes> fullObject()
{
    auto o = create<TAllTypes>();
    o->SetText(QStringLiteral("Grüße, Привет, 世界 <&> \"q\""));
    o->SetSecret(QStringLiteral("pa55 word"));
    o->SetNumber(-123456);
    o->SetWord(65535);
    o->SetSmall(-2);
    o->SetMask(0xFFFFFFF0u);
    o->SetFlag(true);
    o->SetRatio(0.1);
    o->SetBig(-(qint64(1) << 40));
    o->SetLevel(TAllTypes::lvHigh);
    o->SetPlaces(TAllTypes::plBody | TAllTypes::plFooters);
    o->SetLetter(QChar(0x416));
    o->SetStamp(QDateTime(QDate(2021, 7, 28), QTime(12, 0)));
    o->SetAny(QStringLiteral("any text"));
    o->SetChild(note(QStringLiteral("child"), 3, o.get()).release());
    auto* lines = new TStringList(o.get());
    lines->SetOwnsObjects(true);
    lines->Add(QStringLiteral("first"));
    lines->AddObject(QString(), note(QStringLiteral("line object"), 4).release());
    lines->Add(QStringLiteral("third"));
    o->SetLines(lines);
    auto* items = new TObjectList(true, o.get());
    items->Add(note(QStringLiteral("item"), 5).release());
    items->Add(nullptr);
    auto nested = create<TItemsHolder>();
    nested->Items()->Add(note(QStringLiteral("deep 1"), 6).release());
    nested->Items()->Add(note(QStringLiteral("deep 2"), 7).release());
    items->Add(nested.release());
    o->SetItems(items);
    return o;
}

// Loads from a read-only buffer over the bytes; the result's class follows the stream, so a stream
// naming an unknown class gives an anonymous object.
std::unique_ptr<TSerializableObject> loadBytes(const TClassInfo* cls, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromStream(cls, buffer);
}

// Fills an existing object instead of creating one, which the compact XML version 2 case needs.
void loadInto(TSerializableObject& object, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStreamInto(object, buffer);
}

// ---------------------------------------------------------------------------
// The round-trip matrix

struct MatrixCase {
    // One save setting: the mode, the enforced version from 1 to 4, and a combination of the three
    // flags.
    TSerializationMode mode;
    int version;
    TSerializationFlags flags;
};

// For example, XML at version 2 with only the compact flag gives "XmlV2Compact".
std::string caseName(const MatrixCase& c)
{
    std::string name = c.mode == smBinary ? "Binary" : "Xml";
    name += "V" + std::to_string(c.version);
    if (c.flags.contains(sfObscured))
        name += "Obscured";
    if (c.flags.contains(sfCompact))
        name += "Compact";
    if (c.flags.contains(sfCompactValidation))
        name += "Validation";
    return name;
}

// Two modes times four versions times the bit patterns 0 to 7 taken as flag sets gives 64 cases.
std::vector<MatrixCase> allCases()
{
    std::vector<MatrixCase> cases;
    for (TSerializationMode mode : {smBinary, smXML})
        for (int version = 1; version <= 4; ++version)
            for (quint64 bits = 0; bits < 8; ++bits)
                cases.push_back({mode, version, TSerializationFlags::fromBits(bits)});
    return cases;
}

class RoundTrip : public ::testing::TestWithParam<MatrixCase> {};

// Takes each case through the outcomes in order: a refused binary save, an unreadable version 1
// compact body, compact XML at version 2 that needs an existing object, the lossy compact versions
// 1 and 2, and otherwise a full round trip that must also save back to the same bytes.
TEST_P(RoundTrip, EveryValueTypeComesBackOrFailsAsSpecified)
{
    const MatrixCase c = GetParam();
    auto original = fullObject();
    const bool compact = c.flags.contains(sfCompact);
    const bool validation = c.flags.contains(sfCompactValidation);

    if (c.mode == smBinary && (validation || compact)) {
        // No validation tree and no compact nil in binary: the save is
        // refused, and nothing reaches the target stream.
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        try {
            SaveToStream(*original, target, c.mode, c.flags, c.version);
            FAIL() << "saved";
        } catch (const ENotSupported& e) {
            EXPECT_EQ(e.message(), validation
                                       ? QStringLiteral("Not supported: CompactValidation in binary mode")
                                       : QStringLiteral("Not supported: nil value of property NilChild in compact "
                                                        "binary mode"));
        }
        EXPECT_TRUE(target.data().isEmpty());
        return;
    }

    const QByteArray bytes = SaveToBytes(*original, c.mode, c.flags, c.version);
    if (c.version == 1 && (compact || validation)) {
        // A version 1 header records only obscuring: the body is read as
        // non-compact and without validation notes, and does not fit.
        EXPECT_THROW(loadBytes(ClassOf<TAllTypes>(), bytes), Exception);
        return;
    }
    std::unique_ptr<TSerializableObject> loaded;
    if (c.mode == smXML && compact && !validation && c.version == 2) {
        // The root "object" names no class: only an existing object can be filled.
        try {
            loadBytes(ClassOf<TAllTypes>(), bytes);
            FAIL() << "read";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Node name \"object\" is not registered. Use RegisterXmlNodeClassName in "
                                                  "the initialization section of the unit where it is defined."));
        }
        // Filling a TAllTypes created here succeeds where creating one from the stream failed.
        loaded = create<TAllTypes>();
        loadInto(*loaded, bytes);
    } else {
        loaded = loadBytes(ClassOf<TAllTypes>(), bytes);
    }
    ASSERT_TRUE(loaded);
    // The loaded object reports the version and mode from the stream, not the serializer's current
    // ones.
    EXPECT_EQ(loaded->LoadedVersion(), c.version);
    EXPECT_EQ(loaded->LoadedMode(), c.mode);

    if (c.mode == smXML && compact && !validation && c.version <= 2) {
        // Compact files of versions 1 and 2 carry no class names of list
        // items (they come back anonymous) and version 2 obscures element
        // names (those properties come back as dynamic records).
        EXPECT_FALSE(loaded->Equals(original.get()));
        if (c.flags.contains(sfObscured)) {
            EXPECT_EQ(qobject_cast<TAllTypes*>(loaded.get())->Items(), nullptr);
            // Here Items stays nil and the values arrive as extra records, so the loaded object
            // has more records than the original.
            EXPECT_GT(loaded->AllPropertyCount(), original->AllPropertyCount());
            return;
        }
        auto* items = qobject_cast<TAllTypes*>(loaded.get())->Items();
        ASSERT_TRUE(items);
        auto* first = qobject_cast<TSerializableObject*>(items->Items(0));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->ActualClassName(), QStringLiteral("TSerializableObject"));
        return;
    }
    // On failure the saved text is printed to show what was read.
    EXPECT_TRUE(loaded->Equals(original.get())) << QString::fromUtf8(bytes).toStdString();
    auto* all = qobject_cast<TAllTypes*>(loaded.get());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Text(), original->Text());
    // The secret may be stored obscured, but reading must give back the plain text.
    EXPECT_EQ(all->Secret(), QStringLiteral("pa55 word"));
    EXPECT_EQ(all->Small(), -2);
    EXPECT_EQ(all->Mask(), 0xFFFFFFF0u);
    EXPECT_EQ(all->Places(), TAllTypes::plBody | TAllTypes::plFooters);
    EXPECT_EQ(all->Stamp(), original->Stamp());
    // NilChild was never set and stays nil after the round trip.
    EXPECT_EQ(all->NilChild(), nullptr);
    ASSERT_EQ(all->Items()->Count(), 3);
    EXPECT_EQ(all->Items()->Items(1), nullptr);
    auto* nested = qobject_cast<TItemsHolder*>(all->Items()->Items(2));
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->Items()->Count(), 2);
    EXPECT_EQ(all->Lines()->Strings(0), QStringLiteral("first"));
    // Line objects keep their positions: none on the first line and the note on the second.
    EXPECT_EQ(all->Lines()->Objects(0), nullptr);
    EXPECT_TRUE(qobject_cast<TNote*>(all->Lines()->Objects(1)));

    // A second save of what was read gives the same bytes.
    EXPECT_EQ(SaveToBytes(*loaded, c.mode, c.flags, c.version), bytes);
}

// Each case runs as its own test, named by caseName.
INSTANTIATE_TEST_SUITE_P(Serializer, RoundTrip, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) { return caseName(info.param); });

TEST(RoundTripRefusals, CompactBinaryIsWrittenButNotRead)
{
    auto n = note(QStringLiteral("Hi"), 5);
    // Saved at the current version; used below for the check on an existing object.
    const QByteArray bytes = SaveToBytes(*n, smBinary, {sfCompact});
    // A version 1 header does not record the compact flag: the body is read
    // as non-compact and does not fit.
    EXPECT_THROW(loadBytes(ClassOf<TNote>(), SaveToBytes(*n, smBinary, {sfCompact}, 1)), EReadError);
    // From version 2 on, the header records the compact flag, so the read is refused outright with
    // ENotSupported.
    for (int version = 2; version <= 4; ++version) {
        try {
            loadBytes(ClassOf<TNote>(), SaveToBytes(*n, smBinary, {sfCompact}, version));
            FAIL() << "read version " << version;
        } catch (const ENotSupported& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Not supported: compact binary streams cannot be read"));
        }
    }
    // Refused before anything is read into an existing object.
    auto target = note(QStringLiteral("kept"), 9);
    EXPECT_THROW(loadInto(*target, bytes), ENotSupported);
    // An unchanged Title and Size show that nothing from the stream was applied.
    EXPECT_EQ(target->Title(), QStringLiteral("kept"));
    EXPECT_EQ(target->Size(), 9);
}

TEST(RoundTripRefusals, ValidationInBinarySavesOnlyAnObjectWithoutProperties)
{
    // An object without properties saves with validation in binary, and any property makes the
    // same save fail.
    auto empty = create<TEmptyObject>();
    EXPECT_NO_THROW(SaveToBytes(*empty, smBinary, {sfCompactValidation}));
    auto n = note(QStringLiteral("Hi"), 5);
    EXPECT_THROW(SaveToBytes(*n, smBinary, {sfCompactValidation}), ENotSupported);
}

TEST(RoundTripRefusals, CompactBinaryFindsANilAnywhereAndLeavesTheFileAlone)
{
    // A nil list item is a mode byte, not a nil property: it saves.
    auto list = create<TItemsHolder>();
    list->Items()->Add(nullptr);
    list->Items()->Add(note(QStringLiteral("a"), 1).release());
    EXPECT_NO_THROW(SaveToBytes(*list, smBinary, {sfCompact}));

    // A nil property two levels down, inside a list item, is refused.
    auto inner = create<TAllTypes>();
    // The child and both lists are set so that NilChild is the only nil property, and the message
    // names it.
    inner->SetChild(note(QStringLiteral("c"), 1, inner.get()).release());
    inner->SetLines(new TStringList(inner.get()));
    inner->SetItems(new TObjectList(true, inner.get()));
    auto outer = create<TItemsHolder>();
    outer->Items()->Add(inner.release());

    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The subfolder does not exist yet; SaveToFile creates it.
    const QString file = temp.path() + QStringLiteral("/compact/nil.bin");
    // A valid file is written first, so the failed save can be compared against it.
    SaveToFile(*list, file, smBinary, {});
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray written = before.readAll();
    before.close();
    try {
        SaveToFile(*outer, file, smBinary, {sfCompact});
        FAIL() << "saved";
    } catch (const ENotSupported& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Not supported: nil value of property NilChild in compact binary mode"));
    }
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), written);
    // Exactly one file in the folder shows that no other file was left beside the original.
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/compact")).entryList(QDir::Files).size(), 1);
}

TEST(RoundTripRefusals, SaveArgumentsOutOfRange)
{
    auto n = note(QStringLiteral("Hi"), 5);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Each row pairs a save argument with its expected message: smIni has no saver, version 5 is
    // above the current version 4, and -1 is negative.
    const struct {
        TSerializationMode mode;
        int version;
        const char* message;
    } cases[] = {
        {smIni, 0, "Not implemented: "},
        {smXML, 5, "Not supported: EnforceVersion 5 must be smaller or equal to current serializer version 4"},
        {smXML, -1, "Not supported: EnforceVersion must be 0 or positive"},
    };
    for (const auto& c : cases) {
        try {
            SaveToStream(*n, buffer, c.mode, {}, c.version);
            ADD_FAILURE() << c.message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
    // No case wrote anything, so each refusal comes before any output.
    EXPECT_EQ(buffer.size(), 0);
    // TRootedObject supports only version 1, so enforcing version 2 fails with that limit in the
    // message.
    auto registry = create<TRootedObject>();
    try {
        SaveToBytes(*registry, smXML, {}, 2);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Not supported: Version 2 must be smaller or equal to supported version 1"));
    }
}

TEST(ValueTexts, WordsBooleansAndObscuredStrings)
{
    auto all = create<TAllTypes>();
    all->SetSmall(-2);
    all->SetSecret(QStringLiteral("abc"));
    const QString v4 = QString::fromUtf8(SaveToBytes(*all, smXML, {sfCompact}));
    // Small is written as an unsigned 16-bit word, so -2 appears as 65536 - 2 = 65534.
    EXPECT_TRUE(v4.contains(QStringLiteral("<Small>65534</Small>")));
    // Booleans are written as True and False.
    EXPECT_TRUE(v4.contains(QStringLiteral("<Flag>False</Flag>")));
    // At the current version the secret is written in its suffixed obscured form, while version 1
    // writes it plain.
    EXPECT_TRUE(v4.contains(QStringLiteral("<Secret>") + ObscuredSuffixedForm(QStringLiteral("abc")) + u'<'));
    const QString v1 = QString::fromUtf8(SaveToBytes(*all, smXML, {sfCompact}, 1));
    EXPECT_TRUE(v1.contains(QStringLiteral("<Secret>abc</Secret>")));
    all->SetSecret(QString());
    // An empty secret gives an empty element.
    EXPECT_TRUE(QString::fromUtf8(SaveToBytes(*all, smXML, {sfCompact})).contains(QStringLiteral("<Secret/>")));
    EXPECT_TRUE(SaveToBytes(*all, smBinary, {}).contains(QByteArray("Secret") + hex("01 00 00 00 01 00 00 00 00 00")));
}

TEST(ValueTexts, CdataAndByteOrderMark)
{
    auto all = create<TAllTypes>();
    // The CDATA flag sends Text out as a CDATA section; the "]]>" inside is split across two
    // sections so that the first one does not end early.
    all->FindProp(QStringLiteral("Text"))->SetFlags({psfCDATA});
    all->SetText(QStringLiteral("a ]]> b <c>"));
    const QByteArray bytes = SaveToBytes(*all, smXML, {sfCompact});
    EXPECT_TRUE(bytes.contains("<Text><![CDATA[a ]]]]><![CDATA[> b <c>]]></Text>")) << bytes.toStdString();
    auto loaded = create<TAllTypes>();
    // A UTF-8 byte order mark in front of the XML is accepted on load.
    loadInto(*loaded, "\xEF\xBB\xBF" + bytes);
    EXPECT_EQ(loaded->Text(), all->Text());
    all->SetText(QString());
    // Empty text still gives an empty CDATA section.
    EXPECT_TRUE(SaveToBytes(*all, smXML, {sfCompact}).contains("<Text><![CDATA[]]></Text>"));
}

TEST(DamagedInputDepth, DeeplyNestedBinaryObjectsAreRefused)
{
    // Dynamic records of object type nest without end: class "", one
    // property "x" of type 7 that is not nil and holds mode 2.
    QByteArray bytes = hex("04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    const QByteArray level = hex("00 00 00 00 01 00 00 00 01 00 00 00 78 00 00 00 00 07 00 00 02");
    // A hundred thousand levels of nesting; the load must fail with an EReadError that mentions
    // the depth.
    for (int i = 0; i < 100000; ++i)
        bytes += level;
    try {
        loadBytes(ClassOf<TNote>(), bytes);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nested deeper")));
    }
}

// ---------------------------------------------------------------------------
// Numbers with "." under a German locale

class GermanLocale {
public:
    // Keeps both the C locale and Qt's default locale so that the destructor can put them back.
    GermanLocale() : FPreviousQt(QLocale())
    {
        FPrevious = setlocale(LC_ALL, nullptr);
        // When de_DE.UTF-8 is not installed and localedef exists, the locale is compiled into a
        // temp folder and LOCPATH points the C library at it; if that also fails, only Qt's
        // default locale is German.
        if (!setlocale(LC_ALL, "de_DE.UTF-8") && QFile::exists(QStringLiteral("/usr/bin/localedef"))) {
            // Build the locale privately when the system has none.
            const QString folder = QDir::tempPath() + QStringLiteral("/locales");
            QDir().mkpath(folder);
            const QString target = folder + QStringLiteral("/de_DE.UTF-8");
            // Built only when the temp folder lacks it; later runs reuse it.
            if (!QFile::exists(target))
                (void)std::system(QStringLiteral("localedef -i de_DE -f UTF-8 '%1' >/dev/null 2>&1").arg(target).toLocal8Bit().constData());
            qputenv("LOCPATH", folder.toLocal8Bit());
            setlocale(LC_ALL, "de_DE.UTF-8");
        }
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~GermanLocale()
    {
        setlocale(LC_ALL, FPrevious.c_str());
        QLocale::setDefault(FPreviousQt);
    }
    // True when the C library now uses a comma as decimal point, that is, when the German C locale
    // took effect.
    bool commaInC() const { return std::string(localeconv()->decimal_point) == ","; }

private:
    std::string FPrevious;
    QLocale FPreviousQt;
};

// The table fixes the exact text of each value, exponent form included, and each value must read
// back exactly while German locales are active.
TEST(FloatTexts, PointUnderGermanLocale)
{
    GermanLocale german;
    // Without the C locale the test still runs, but it covers only Qt's side.
    if (!german.commaInC())
        std::cout << "note: no de_DE C locale; only Qt's default locale is German\n";
    const struct {
        double value;
        const char* text;
    } table[] = {{0.1, "0.1"},     {1E20, "1E20"},         {0.00005, "5E-5"},  {0.0001, "0.0001"},
                 {1E15, "1E15"},   {123456.5, "123456.5"}, {-1.5E-7, "-1.5E-7"}, {9E-5, "9E-5"}};
    for (const auto& row : table) {
        auto all = create<TAllTypes>();
        all->SetRatio(row.value);
        const QByteArray bytes = SaveToBytes(*all, smXML, {sfCompact});
        EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("<Ratio>%1</Ratio>").arg(QLatin1String(row.text))))
            << row.text;
        auto loaded = loadBytes(ClassOf<TAllTypes>(), bytes);
        EXPECT_EQ(qobject_cast<TAllTypes*>(loaded.get())->Ratio(), row.value) << row.text;
    }
}

// ---------------------------------------------------------------------------
// Tolerance for changed classes

class Tolerance : public ::testing::TestWithParam<TSerializationMode> {};

// Properties are matched by name, so a class declaring them in the other order reads both values
// and gains no extra records.
TEST_P(Tolerance, ReorderedPropertiesAreFoundByName)
{
    auto n = note(QStringLiteral("Hi"), 5);
    auto swapped = create<TNoteSwapped>();
    loadInto(*swapped, SaveToBytes(*n, GetParam(), {}));
    EXPECT_EQ(swapped->Title(), QStringLiteral("Hi"));
    EXPECT_EQ(swapped->Size(), 5);
    EXPECT_EQ(swapped->AllPropertyCount(), 2);
}

TEST_P(Tolerance, RemovedPropertyIsKeptAndWrittenAgain)
{
    auto n = note(QStringLiteral("Hi"), 5);
    // TNoteTitleOnly lacks Size: the value is kept as an unpublished integer record and saved
    // again, so a full TNote reads 5 back.
    auto older = create<TNoteTitleOnly>();
    loadInto(*older, SaveToBytes(*n, GetParam(), {}));
    EXPECT_EQ(older->Title(), QStringLiteral("Hi"));
    TSerializableObjectProperty* size = older->FindProp(QStringLiteral("Size"));
    ASSERT_TRUE(size);
    EXPECT_FALSE(size->IsPublished());
    EXPECT_EQ(size->ValueType, svtInteger);
    EXPECT_EQ(size->Value.toInt(), 5);

    auto again = create<TNote>();
    loadInto(*again, SaveToBytes(*older, GetParam(), {}));
    EXPECT_EQ(again->Size(), 5);
}

TEST_P(Tolerance, UnknownClassNameSurvivesAResave)
{
    auto n = note(QStringLiteral("Hi"), 5);
    QByteArray bytes = SaveToBytes(*n, GetParam(), {});
    // TNote and TGost have the same length, so the renamed class leaves every stored length valid,
    // and the stored class becomes unknown.
    bytes.replace("TNote", "TGost");
    // Although TNoteSwapped is asked for, the result is a base object keeping the name TGost, with
    // both values as records in stream order, and saving it gives the same bytes.
    auto loaded = loadBytes(ClassOf<TNoteSwapped>(), bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->metaObject(), &TSerializableObject::staticMetaObject);
    EXPECT_EQ(loaded->ActualClassName(), QStringLiteral("TGost"));
    ASSERT_EQ(loaded->AllPropertyCount(), 2);
    EXPECT_EQ(loaded->AllProperty(0)->ValueType, svtString);
    EXPECT_EQ(loaded->AllProperty(0)->Value.toString(), QStringLiteral("Hi"));
    EXPECT_EQ(loaded->AllProperty(1)->ValueType, svtInteger);
    EXPECT_EQ(SaveToBytes(*loaded, GetParam(), {}), bytes);
}

TEST_P(Tolerance, PersistedNameIsReadIntoThePublishedProperty)
{
    // SearchBox is stored under the name FindWhat and read back into SearchBox without an extra
    // record.
    auto kinds = create<TKindsObject>();
    kinds->SetSearchBox(QStringLiteral("find me"));
    const QByteArray bytes = SaveToBytes(*kinds, GetParam(), {});
    EXPECT_TRUE(bytes.contains("FindWhat"));
    auto loaded = create<TKindsObject>();
    loadInto(*loaded, bytes);
    EXPECT_EQ(loaded->SearchBox(), QStringLiteral("find me"));
    EXPECT_EQ(loaded->AllPropertyCount(), kinds->AllPropertyCount());
}

TEST_P(Tolerance, SuffixedObscuredValueInAPlainFileKeepsItsFlag)
{
    auto all = create<TAllTypes>();
    all->SetSecret(QStringLiteral("s3cret"));
    const QByteArray bytes = SaveToBytes(*all, GetParam(), {});
    auto loaded = create<TAllTypes>();
    // Clearing the flags on the target shows that the obscured marking comes from the suffixed
    // value in the file.
    loaded->FindProp(QStringLiteral("Secret"))->SetFlags({});
    loadInto(*loaded, bytes);
    EXPECT_EQ(loaded->Secret(), QStringLiteral("s3cret"));
    EXPECT_TRUE(loaded->FindProp(QStringLiteral("Secret"))->Obscured());
}

INSTANTIATE_TEST_SUITE_P(Serializer, Tolerance, ::testing::Values(smBinary, smXML),
                         [](const ::testing::TestParamInfo<TSerializationMode>& info) {
                             return std::string(info.param == smBinary ? "Binary" : "Xml");
                         });

TEST(ToleranceXml, CompactListItemWithoutClassNameIsAnonymous)
{
    // A hand-written compact version 4 file whose list item element carries no class name.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                           "<!--signature=\"TSerializableObject-signature\" version=\"4\" flags=\"Compact\"-->\r\n"
                           "<TItemsHolder>\r\n  <Items>\r\n    <Obj>\r\n      <Title>x</Title>\r\n    </Obj>\r\n"
                           "  </Items>\r\n</TItemsHolder>\r\n";
    auto holder = create<TItemsHolder>();
    loadInto(*holder, xml);
    ASSERT_EQ(holder->Items()->Count(), 1);
    auto* item = qobject_cast<TSerializableObject*>(holder->Items()->Items(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->metaObject(), &TSerializableObject::staticMetaObject);
    EXPECT_EQ(item->ActualClassName(), QStringLiteral("TSerializableObject"));
    ASSERT_TRUE(item->FindProp(QStringLiteral("Title")));
    EXPECT_EQ(item->FindProp(QStringLiteral("Title"))->Value.toString(), QStringLiteral("x"));
}

TEST(ToleranceXml, NilInTheFileLeavesTheHeldObjectInPlace)
{
    // The holder's own child must survive loading a file that stores nil for it, in both plain and
    // compact XML.
    auto holder = create<TTestHolder>();
    TTestObject* child = holder->Child();
    ASSERT_TRUE(child);
    auto saved = create<TUnmanagedHolder>();
    for (TSerializationFlags flags : {TSerializationFlags(), TSerializationFlags{sfCompact}}) {
        loadInto(*holder, SaveToBytes(*saved, smXML, flags));
        EXPECT_EQ(holder->Child(), child);
    }
}

TEST(ToleranceXml, ObjectListIsReplacedAndXmlStringListAppended)
{
    auto source = create<TTestHolder>();
    source->Lines()->Add(QStringLiteral("new"));
    source->Items()->Add(create<TTestObject>().release());
    auto target = create<TTestHolder>();
    target->Lines()->Add(QStringLiteral("old"));
    target->Items()->Add(create<TTestObject>().release());
    target->Items()->Add(create<TTestObject>().release());
    // From XML the object list is replaced, one item instead of two, while string lines are
    // appended; from binary the lines are replaced, leaving one after two.
    loadInto(*target, SaveToBytes(*source, smXML, {}));
    EXPECT_EQ(target->Items()->Count(), 1);
    EXPECT_EQ(target->Lines()->Count(), 2);
    loadInto(*target, SaveToBytes(*source, smBinary, {}));
    EXPECT_EQ(target->Lines()->Count(), 1);
}

TEST(Streams, BinaryObjectsFollowOneAnotherInAStream)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    auto first = note(QStringLiteral("one"), 1);
    auto second = note(QStringLiteral("two"), 2);
    // Two binary saves back to back: each load reads exactly one object and stops at the next, and
    // at the end the load gives nil.
    SaveToStream(*first, buffer, smBinary, {});
    SaveToStream(*second, buffer, smBinary, {});
    buffer.seek(0);
    auto a = LoadFromStream<TNote>(buffer);
    auto b = LoadFromStream<TNote>(buffer);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(qobject_cast<TNote*>(a.get())->Title(), QStringLiteral("one"));
    EXPECT_EQ(qobject_cast<TNote*>(b.get())->Title(), QStringLiteral("two"));
    EXPECT_EQ(LoadFromStream<TNote>(buffer), nullptr);
}

// ---------------------------------------------------------------------------
// Detection

TEST(Detection, TableOfStarts)
{
    // XML is told apart by the signature comment, old XML by UseRTTI near the start, other XML by
    // a leading "<" and ini text by a leading ";"; UseRTTI after 200 spaces is too far in to
    // count.
    const QByteArray signature = "TSerializableObject-signature";
    const struct {
        QByteArray data;
        TSerializationMode mode;
    } table[] = {
        {hex("01 00 00 00 00"), smBinary},
        {hex("02 00 00 00"), smBinary},
        {hex("03 00 00 00 ff"), smBinary},
        {hex("04 00 00 00"), smBinary},
        {"<?xml version=\"1.0\"?><!--" + signature + "-->", smXML},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!--" + signature + "-->", smXML},
        {"<settings UseRTTI=\"True\"/>", smOldXML},
        {"\xEF\xBB\xBF<settings UseRTTI=\"True\"/>", smOldXML},
        {"<root/>", smUnknownXML},
        {"<" + QByteArray(200, ' ') + "UseRTTI", smUnknownXML},
        {"; an ini file", smIni},
    };
    for (const auto& row : table) {
        QBuffer buffer;
        buffer.setData(row.data);
        buffer.open(QIODevice::ReadOnly);
        // Detection must leave the position at the start so that the loader can read from there.
        EXPECT_EQ(DetectSerializationMode(buffer), row.mode) << row.data.toStdString();
        EXPECT_EQ(buffer.pos(), 0);
    }
}

// Any other start throws ENotImplemented naming the first byte as a character and a number, so "A"
// gives "A = 65".
TEST(Detection, AnythingElseNamesItsFirstByte)
{
    const struct {
        QByteArray data;
        QString message;
    } table[] = {
        {hex("05 00 00 00"), QStringLiteral("Not implemented: \x05 = 5")},
        {"A text", QStringLiteral("Not implemented: A = 65")},
        {hex("00 00 00 00"), QStringLiteral("Not implemented: ") + QChar(0) + QStringLiteral(" = 0")},
    };
    for (const auto& row : table) {
        QBuffer buffer;
        buffer.setData(row.data);
        buffer.open(QIODevice::ReadOnly);
        try {
            DetectSerializationMode(buffer);
            ADD_FAILURE() << row.data.toStdString();
        } catch (const ENotImplemented& e) {
            EXPECT_EQ(e.message(), row.message);
        }
    }
}

// The stream loader accepts only binary and the signed XML form: old XML, other XML and ini text
// are refused, and an empty stream gives nil.
TEST(Detection, StreamLoaderRefusesOtherForms)
{
    const struct {
        QByteArray data;
        QString message;
    } table[] = {
        {"<settings UseRTTI=\"True\"><Title>x</Title></settings>",
         QStringLiteral("PROGRAMMING ERROR: Previous version XML found. This is not supported here.")},
        {"<root/>", QStringLiteral("Not implemented: ")},
        {";ini", QStringLiteral("Not implemented: ")},
    };
    for (const auto& row : table) {
        try {
            loadBytes(ClassOf<TNote>(), row.data);
            ADD_FAILURE() << row.data.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), row.message);
        }
    }
    EXPECT_EQ(loadBytes(ClassOf<TNote>(), QByteArray()), nullptr);
}

// ---------------------------------------------------------------------------
// Damaged input

TEST(DamagedInput, EveryTruncationOfABinaryStreamRaises)
{
    // Every prefix shorter than the whole stream must throw instead of yielding a partial object.
    auto original = fullObject();
    const QByteArray bytes = SaveToBytes(*original, smBinary, {sfObscured});
    for (int length = 1; length < bytes.size(); ++length)
        EXPECT_THROW(loadBytes(ClassOf<TAllTypes>(), bytes.left(length)), Exception) << length;
}

TEST(DamagedInput, EveryTruncationOfAnXmlFileRaises)
{
    auto original = fullObject();
    const QByteArray bytes = SaveToBytes(*original, smXML, {sfCompact, sfCompactValidation});
    // Cutting inside the final line ending still leaves a complete document.
    const int complete = bytes.lastIndexOf('>') + 1;
    // Every third length keeps the run short over a large document.
    for (int length = 1; length < complete; length += 3)
        EXPECT_THROW(loadBytes(ClassOf<TAllTypes>(), bytes.left(length)), Exception) << length;
}

TEST(DamagedInput, CountsBeyondTheDataAreRefusedBeforeAnything)
{
    auto holder = create<TItemsHolder>();
    QByteArray bytes = SaveToBytes(*holder, smBinary, {});
    // The list count is the last four bytes.
    bytes.chop(4);
    bytes += hex("ff ff ff 7f");
    // A count larger than the data left gives an EReadError before any item is read.
    EXPECT_THROW(loadBytes(ClassOf<TItemsHolder>(), bytes), EReadError);

    auto n = note(QStringLiteral("Hi"), 5);
    QByteArray strings = SaveToBytes(*n, smBinary, {});
    // The same holds for a string length field.
    strings.replace(hex("02 00 00 00 48 69"), hex("ff ff ff 7f 48 69"));
    EXPECT_THROW(loadBytes(ClassOf<TNote>(), strings), EReadError);
}

TEST(DamagedInput, XmlHeaderFaults)
{
    // Each header goes in front of the same minimal body; an unsupported version gives a fixed
    // message, while a missing flags attribute, a non-numeric version and an unknown flag only
    // have to throw.
    const QByteArray body = "\r\n<object/>";
    const struct {
        QByteArray header;
        QString message;
    } table[] = {
        {"<!--signature=\"TSerializableObject-signature\" version=\"5\" flags=\"\"-->", QStringLiteral("Not implemented: 5")},
        {"<!--signature=\"TSerializableObject-signature\" version=\"4\"-->", QString()},
        {"<!--signature=\"TSerializableObject-signature\" version=\"x\" flags=\"\"-->", QString()},
        {"<!--signature=\"TSerializableObject-signature\" version=\"4\" flags=\"Bogus\"-->", QString()},
    };
    for (const auto& row : table) {
        try {
            loadBytes(ClassOf<TNote>(), row.header + body);
            ADD_FAILURE() << row.header.toStdString();
        } catch (const Exception& e) {
            if (!row.message.isEmpty()) {
                EXPECT_EQ(e.message(), row.message);
            }
        }
    }
}

TEST(DamagedInput, FileNameIsAddedToTheMessage)
{
    // Loading from a file adds the file name to the detection error.
    const QString file = QDir::tempPath() + QStringLiteral("/damaged.xml");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("A bad start");
    out.close();
    auto n = create<TNote>();
    try {
        LoadFromFile(*n, file);
        FAIL();
    } catch (const ENotImplemented& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Not implemented: A = 65 in file ") + file);
    }
}

// A missing file and an empty one both leave the object as it was, and RegistryFileName still
// records the path.
TEST(Files, MissingOrEmptyFileLeavesTheObjectButNamesTheFile)
{
    const QString missing = QDir::tempPath() + QStringLiteral("/missing/none.xml");
    auto n = note(QStringLiteral("kept"), 1);
    LoadFromFile(*n, missing);
    EXPECT_EQ(n->Title(), QStringLiteral("kept"));
    EXPECT_EQ(n->RegistryFileName(), missing);
    const QString empty = QDir::tempPath() + QStringLiteral("/empty.xml");
    QFile(empty).open(QIODevice::WriteOnly);
    LoadFromFile(*n, empty);
    EXPECT_EQ(n->Title(), QStringLiteral("kept"));
}

TEST(Files, SaveCreatesTheFolderAndAFailedSaveKeepsTheOldFile)
{
    const QString file = QDir::tempPath() + QStringLiteral("/new/folder/note.xml");
    auto n = note(QStringLiteral("Hi"), 5);
    SaveToFile(*n, file, smXML, {});
    auto loaded = create<TNote>();
    LoadFromFile(*loaded, file);
    EXPECT_EQ(loaded->Title(), QStringLiteral("Hi"));
    // A load from a file marks the object as loaded from the file registry.
    EXPECT_TRUE(loaded->LoadedFromFileRegistry());

    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    // Version 9 is refused before the file is touched, so the old content stays.
    EXPECT_THROW(SaveToFile(*n, file, smXML, {}, 9), ENotSupported);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
}

TEST(Files, RegistryPathsMapToFolderKinds)
{
    // HKEY_CURRENT_USER maps to the user folder, with the leading Software part dropped and
    // backslashes turned into slashes; a leading backslash makes no difference, and HKEY_USERS is
    // refused.
    const TRegistryPlace place =
        RegistryPathToFileName(QStringLiteral("settings.dat"), HKEY_CURRENT_USER, QStringLiteral("Software\\Vendor\\App"));
    EXPECT_EQ(place.FolderType, frftUser);
    EXPECT_EQ(place.FileName, QStringLiteral("Vendor/App/settings.dat"));
    EXPECT_EQ(RegistryPathToFileName(QStringLiteral("a"), HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\V")).FileName,
              QStringLiteral("V/a"));
    try {
        RegistryPathToFileName(QStringLiteral("a"), HKEY_USERS, QStringLiteral("x"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Key HKEY_USERS is not supported for file persistance."));
    }
}

// ---------------------------------------------------------------------------
// Large lists

TEST(LargeLists, AFlatListOfTwentyThousandItemsComesBackInEveryXmlForm)
{
    // Twenty thousand flat items in each XML form; the first, second, middle and last items are
    // checked, each with a title and size equal to its index.
    constexpr int kItems = 20000;
    auto holder = create<TItemsHolder>();
    for (int i = 0; i < kItems; ++i)
        holder->Items()->Add(note(QString::number(i), i).release());
    const TSerializationFlags forms[] = {{}, {sfCompact}, {sfCompact, sfCompactValidation}};
    for (const TSerializationFlags flags : forms) {
        auto loaded = loadBytes(ClassOf<TItemsHolder>(), SaveToBytes(*holder, smXML, flags));
        auto* items = qobject_cast<TItemsHolder*>(loaded.get())->Items();
        ASSERT_EQ(items->Count(), kItems) << flags.bits();
        for (int i : {0, 1, kItems / 2, kItems - 1}) {
            auto* item = qobject_cast<TNote*>(items->Items(i));
            ASSERT_TRUE(item) << i;
            EXPECT_EQ(item->Title(), QString::number(i));
            EXPECT_EQ(item->Size(), i);
        }
    }
}

} // namespace
} // namespace scribane::testing
