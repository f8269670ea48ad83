// Attribute mode (every simple property as an XML attribute) is not offered
// by saving and loading: an object with it switched on, or holding one that
// has, is refused before anything is written or read.

#include "format_classes.h"

#include "persistence/object_loader.h"
#include "persistence/object_saver.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// The refusal names the class that has the mode on, TNote, even when the object saved is the
// holder that contains it.
const QString Refusal = QStringLiteral("Not supported: StorePropertiesAsAttributes (TNote)");

// The values "kept" and 3 are checked after a refused load to show nothing was overwritten.
std::unique_ptr<TNote> attributeNote()
{
    auto n = create<TNote>();
    n->SetTitle(QStringLiteral("kept"));
    n->SetSize(3);
    n->SetStorePropertiesAsAttributes(true);
    return n;
}

// Gives an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AttributeMode, SavingIsRefusedInEveryModeAndTheFileStaysAsItWas)
{
    auto plain = create<TNote>();
    plain->SetTitle(QStringLiteral("before"));
    auto holder = create<TItemsHolder>();
    holder->Items()->Add(attributeNote().release());
    // Separate notes per case keep each case's object apart from the note given to the holder.
    auto forXml = attributeNote();
    auto forBinary = attributeNote();
    const struct {
        const char* what;
        TSerializableObject* object;
        TSerializationMode mode;
    } cases[] = {
        {"xml", forXml.get(), smXML},
        {"binary", forBinary.get(), smBinary},
        {"held in a list", holder.get(), smXML},
    };

    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString file = temp.path() + QStringLiteral("/note.xml");
    // A plain note is saved first so the file has known contents. After each refused save those
    // bytes must be unchanged.
    SaveToFile(*plain, file, smXML, {});
    const QByteArray written = readAll(file);
    ASSERT_FALSE(written.isEmpty());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            SaveToFile(*c.object, file, c.mode, {});
            ADD_FAILURE() << "saved";
        } catch (const ENotSupported& e) {
            EXPECT_EQ(e.message(), Refusal);
        }
        EXPECT_EQ(readAll(file), written);
        // Saving to bytes is refused the same way, so the check does not depend on the file path.
        EXPECT_THROW(SaveToBytes(*c.object, c.mode, {}), ENotSupported);
    }
}

TEST(AttributeMode, LoadingIsRefusedAndTheObjectKeepsItsValues)
{
    auto plain = create<TNote>();
    plain->SetTitle(QStringLiteral("stored"));
    plain->SetSize(9);

    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString file = temp.path() + QStringLiteral("/note.xml");
    SaveToFile(*plain, file, smXML, {});

    auto target = attributeNote();
    try {
        LoadFromFile(*target, file);
        ADD_FAILURE() << "loaded";
    } catch (const ENotSupported& e) {
        EXPECT_EQ(e.message(), Refusal);
    }
    QBuffer buffer;
    buffer.setData(SaveToBytes(*plain, smBinary, {}));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(LoadFromStreamInto(*target, buffer), ENotSupported);
    EXPECT_EQ(buffer.pos(), 0) << "nothing was read";
    EXPECT_EQ(target->Title(), "kept");
    EXPECT_EQ(target->Size(), 3);

    // With the mode off the same file loads, so the refusal came only from the flag, not from the
    // file.
    target->SetStorePropertiesAsAttributes(false);
    LoadFromFile(*target, file);
    EXPECT_EQ(target->Title(), "stored");
}

} // namespace
} // namespace scribane::testing
