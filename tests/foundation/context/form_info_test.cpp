// Window placement: storing and restoring bounds and state, older
// placements, a damaged store and bounds that lie off the screen.

#include "tests/foundation/context/context_fixture.h"
#include "tests/foundation/log_capture.h"

#include "foundation/context/form_info.h"
#include "persistence/file_registry.h"
#include "platform/registry/registry.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace scribane::testing {
namespace {

// Each test builds windows that carry a TFormInfo child, then reads the store file back through
// the file registry. With no context installed, the store sits in the lowercase program folder.
// TheContextNamesTheStoreFolder shows that the folder gets a capital letter once a context is
// installed.
class FormInfoTest : public ContextTest {
protected:
    // The store of a program without context: Quorvel/scribane/.
    QString storeFile() const { return root + "local/Quorvel/scribane/FormInfos.xml"; }

    // A window named `name` with its placement component, loaded.
    std::unique_ptr<QWidget> openWindow(const QString& name = "testForm", bool recordSize = true,
                                        bool recordPosition = true)
    {
        // The window is the Qt parent of the TFormInfo made below. Destroying the returned
        // unique_ptr therefore destroys the component too, and closeWindow finds it again with
        // findChild.
        auto window = std::make_unique<QWidget>();
        window->setObjectName(name);
        // These starting bounds, 10,20,200,100, are what the tests expect back whenever no stored
        // placement is applied.
        window->setGeometry(10, 20, 200, 100);
        auto* info = new TFormInfo(window.get());
        // The record flags are set before Load, so that Load applies only the parts of the
        // placement that are recorded.
        info->recordSize = recordSize;
        info->recordPosition = recordPosition;
        // Load runs while the window still has its starting bounds. The first load of a name
        // already writes the store, as AResizedWindowReopensWithItsBounds checks.
        info->Load();
        return window;
    }
    // Saves the current placement without destroying the window, so a test can save the same
    // window more than once.
    static void closeWindow(QWidget& window) { window.findChild<TFormInfo*>()->Save(); }

    std::unique_ptr<TFormInfos> readStore() const
    {
        // Reads the store file afresh on each call. The object it returns is separate from the one
        // the open windows use.
        return CreateFromFileRegistry<TFormInfos>("Quorvel/scribane/FormInfos.xml", frftUser);
    }
    TFormInfoData* entry(TFormInfos& store, const QString& name) const
    {
        // The tests pass lowercase names here for windows named in mixed case. A negative index
        // from IndexOf means the name has no entry, and the helper gives nullptr.
        const int index = store.Forms()->IndexOf(name);
        // qobject_cast yields nullptr if the stored object is not a TFormInfoData.
        return index < 0 ? nullptr : qobject_cast<TFormInfoData*>(store.Forms()->Objects(index));
    }
};

TEST_F(FormInfoTest, AResizedWindowReopensWithItsBounds)
{
    auto window = openWindow();
    // The store exists right after the first load, before any save has happened.
    EXPECT_TRUE(QFileInfo::exists(storeFile())) << "the first load records the window";
    window->setGeometry(50, 60, 300, 200);
    closeWindow(*window);

    // A second window with the same name picks up the bounds saved by the first.
    auto again = openWindow();
    EXPECT_EQ(again->geometry(), QRect(50, 60, 300, 200));
    EXPECT_EQ(again->windowState(), Qt::WindowNoState);
    // poDefault reports that both the size and the position were applied.
    EXPECT_EQ(again->findChild<TFormInfo*>()->Position(), poDefault);
}

TEST_F(FormInfoTest, AMaximizedWindowReopensMaximizedAndKeepsItsNormalBounds)
{
    auto window = openWindow();
    window->setGeometry(50, 60, 300, 200);
    // The first save, made while the window is normal, records its normal bounds.
    closeWindow(*window);
    window->setWindowState(Qt::WindowMaximized);
    // The second save, made while maximized, keeps the earlier normal bounds in the entry rather
    // than the maximized geometry.
    closeWindow(*window);

    auto store = readStore();
    TFormInfoData* data = entry(*store, "testform");
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->WindowsState());
    EXPECT_EQ(QRect(data->Left(), data->Top(), data->Width(), data->Height()), QRect(50, 60, 300, 200));

    auto again = openWindow();
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
    // Leaving the maximized state shows the normal bounds that were restored underneath it.
    again->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(again->geometry(), QRect(50, 60, 300, 200));
}

TEST_F(FormInfoTest, AMinimizedWindowReopensMaximized)
{
    auto window = openWindow();
    window->setWindowState(Qt::WindowMinimized);
    // A minimized window is saved, but it comes back maximized, never minimized.
    closeWindow(*window);
    auto again = openWindow();
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
}

TEST_F(FormInfoTest, BoundsOffThePrimaryScreenAreNotApplied)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Three placements: a left edge 100 px past the screen's right, a top edge 50 px above the
    // bottom so most of the 200 px height lies below, and a left edge far off to the left.
    const QRect cases[] = {QRect(screen.right() + 100, 10, 300, 200), QRect(10, screen.bottom() - 50, 300, 200),
                           QRect(-2000, 10, 300, 200)};
    // Every case uses the same window name, so each save overwrites the entry left by the previous
    // case.
    for (const QRect& stored : cases) {
        auto window = openWindow();
        window->setGeometry(stored);
        closeWindow(*window);
        auto again = openWindow();
        // The starting bounds 10,20,200,100 survive, which shows that none of the off-screen
        // bounds is applied.
        EXPECT_EQ(again->geometry(), QRect(10, 20, 200, 100)) << stored.x() << "," << stored.y();
    }
}

TEST_F(FormInfoTest, OnlyThePositionIsTakenWhenTheSizeIsNotRecorded)
{
    auto window = openWindow();
    window->setGeometry(50, 60, 300, 200);
    closeWindow(*window);
    // With recordSize false the stored 300x200 is ignored. The window keeps its own 200x100 and
    // takes only the position 50,60.
    auto again = openWindow("testForm", false, true);
    EXPECT_EQ(again->geometry(), QRect(50, 60, 200, 100));
    EXPECT_EQ(again->findChild<TFormInfo*>()->Position(), poDefaultSizeOnly);
}

TEST_F(FormInfoTest, NamesDifferingInCaseShareOneEntry)
{
    auto window = openWindow("MainForm");
    window->setGeometry(50, 60, 300, 200);
    closeWindow(*window);
    // "mainform" finds the entry that "MainForm" saved.
    auto other = openWindow("mainform");
    EXPECT_EQ(other->geometry(), QRect(50, 60, 300, 200));
    // Both names resolve to a single entry in the store.
    EXPECT_EQ(readStore()->Forms()->Count(), 1);
}

TEST_F(FormInfoTest, ADamagedStoreIsSetAsideUnderAFreeBackupName)
{
    LogCapture log;
    // The store file is replaced with text that cannot be parsed.
    writeFile(storeFile(), "garbage, not a store");
    auto window = openWindow();
    // The damaged file is moved aside unchanged, under the first free backup index, 0.
    EXPECT_EQ(readFile(root + "local/Quorvel/scribane/FormInfos_Backup_0.xml"), "garbage, not a store");
    EXPECT_EQ(window->geometry(), QRect(10, 20, 200, 100));
    // After the damaged file is set aside, a new store that can be read is written in its place.
    EXPECT_NE(readStore(), nullptr) << "a fresh store was written";

    writeFile(storeFile(), "more garbage");
    openWindow();
    // Backup_0 is taken now, so the second damaged store goes to index 1.
    EXPECT_EQ(readFile(root + "local/Quorvel/scribane/FormInfos_Backup_1.xml"), "more garbage");
    const QString entries = log.entries().join("\n");
    EXPECT_TRUE(entries.contains("Error Error loading forminfo from file registry " + storeFile())) << entries.toStdString();
    EXPECT_TRUE(entries.contains("Warn renamed crashed forminfo from")) << entries.toStdString();
}

TEST_F(FormInfoTest, PlacementsOfOlderVersionsAreTakenOver)
{
    {
        // The registry object lives in its own scope, so it is closed before the window loads.
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("Software\\Quorvel\\scribane\\testForm", true));
        registry.WriteInteger("WindowState", 1);
        registry.WriteInteger("Width", 320);
        registry.WriteInteger("Height", 240);
        registry.WriteInteger("Left", 30);
        registry.WriteInteger("Top", 40);
    }
    auto window = openWindow();
    // The placement written to the registry under the window's name is applied on the first load.
    EXPECT_EQ(window->geometry(), QRect(30, 40, 320, 240));
    platform::TRegistry registry;
    // After the placement is taken over, the window's key is removed, and so is the program key
    // once it is left empty.
    EXPECT_FALSE(registry.KeyExists("Software\\Quorvel\\scribane")) << "the emptied program key goes too";
    // The taken-over placement now has an entry in the store file.
    ASSERT_NE(entry(*readStore(), "testform"), nullptr);

    // An older FormInfos.dat becomes the store.
    closeWindow(*window);
    const QString legacy = root + "local/Quorvel/scribane/FormInfos.dat";
    // Renaming the store leaves only the legacy .dat file for the next load to take over.
    ASSERT_TRUE(QFile::rename(storeFile(), legacy));
    auto again = openWindow();
    EXPECT_EQ(again->geometry(), QRect(30, 40, 320, 240));
    EXPECT_FALSE(QFileInfo::exists(legacy));
    // After the load, the legacy file is gone and the store file exists again.
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
}

// A registry that cannot be read holds no older placements: each window
// keeps its own, which is stored; the damage is logged once and the file
// kept as it is.
TEST_F(FormInfoTest, ADamagedRegistryHoldsNoOlderPlacements)
{
    LogCapture log;
    // Resets the once-only damage log, so that the count below starts from zero whatever earlier
    // tests logged.
    ResetRegistryDamageLogForTesting();
    DamagedRegistry damaged;
    auto window = openWindow();
    // A second window also loads from the damaged registry, yet the damage is logged only once.
    auto other = openWindow("otherForm");
    EXPECT_EQ(window->geometry(), QRect(10, 20, 200, 100));
    auto store = readStore();
    ASSERT_NE(store, nullptr);
    EXPECT_NE(entry(*store, "testform"), nullptr);
    EXPECT_NE(entry(*store, "otherform"), nullptr);

    // Reading the damaged registry leaves its file contents untouched.
    EXPECT_EQ(damaged.contents(), DamagedRegistry::Damage);
    const QStringList entries = log.entries();
    EXPECT_EQ(entries.filter("The registry store " + damaged.File + " is damaged").size(), 1)
        << entries.join("\n").toStdString();
    // A damaged registry is not reported as a failure to load placements.
    EXPECT_TRUE(entries.filter("Error loading formInfos").isEmpty()) << entries.join("\n").toStdString();
}

TEST_F(FormInfoTest, TheContextNamesTheStoreFolder)
{
    // Installing a context makes the store folder take its capitalised name.
    installContext();
    openWindow();
    EXPECT_TRUE(QFileInfo::exists(root + "local/Quorvel/Scribane/FormInfos.xml"));
}

} // namespace
} // namespace scribane::testing
