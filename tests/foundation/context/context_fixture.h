#pragma once
// A fresh world for the application context: its own data, documents and
// installation folders (LOCALAPPDATA, the documents folder and the program
// file's folder), an empty registry key of the program, and no context
// installed before or after the test.

#include "foundation/context/registration.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "foundation/text/language_files.h"
#include "foundation/context/form_info.h"
#include "persistence/object_creation.h"
#include "foundation/files/registry_helpers.h"
#include "platform/registry/registry.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>


namespace scribane::testing {

inline const QString ProgramKey = QStringLiteral("SOFTWARE\\Quorvel\\Scribane");

// A registry store that cannot be read in place of the shared one while the
// object lives; the earlier file comes back afterwards.
class DamagedRegistry {
public:
    static inline const QByteArray Damage = QByteArrayLiteral(R"({"HKEY_CURRENT_USER": {"keys": [)");

    DamagedRegistry()
    {
        QFile file(File);
        FHadFile = file.open(QIODevice::ReadOnly);
        if (FHadFile)
            FBefore = file.readAll();
        file.close();
        QDir().mkpath(QFileInfo(File).path());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(Damage);
    }
    ~DamagedRegistry()
    {
        QFile file(File);
        if (!FHadFile)
            file.remove();
        else if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(FBefore);
    }
    DamagedRegistry(const DamagedRegistry&) = delete;
    DamagedRegistry& operator=(const DamagedRegistry&) = delete;

    QByteArray contents() const
    {
        QFile file(File);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const QString File = platform::defaultRegistryStoreFile();

private:
    bool FHadFile = false;
    QByteArray FBefore;
};

class ContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FRoot.isValid());
        root = FRoot.path() + QLatin1Char('/');
        for (const char* sub : {"local", "docs", "install", "tmp"})
            QDir().mkpath(root + QLatin1String(sub));
        env->setVariable(QStringLiteral("LOCALAPPDATA"), root + QStringLiteral("local"));
        env->setDocumentsFolder(root + QStringLiteral("docs"));
        env->setProgramFilePath(root + QStringLiteral("install/scribane"));
        env->setTempFolder(root + QStringLiteral("tmp"));
        clearRegistry();
        SetRegistration(nullptr);
        restartLogging();
        FProgramNameHook = ProgramNameHook;
        FCsvLogFileNameHook = CsvLogFileNameHook;
        FFormInfoAppNameHook = FormInfoAppNameHook;
        FLanguageHooks = SetLanguageFolderHooks({});
        SetLanguageFolderHooks(FLanguageHooks);
        StartApplicationContextUnit();
    }

    void TearDown() override
    {
        SetRegistration(nullptr);
        clearRegistry();
        restartLogging();
        ProgramNameHook = FProgramNameHook;
        CsvLogFileNameHook = FCsvLogFileNameHook;
        FormInfoAppNameHook = FFormInfoAppNameHook;
        SetLanguageFolderHooks(FLanguageHooks);
    }

    // The default log lives in the data folder, which each test has anew.
    static void restartLogging()
    {
        TLogger::ResetForTesting();
        ResetLoggingLayerForTesting();
    }

    static void clearRegistry()
    {
        platform::TRegistry registry;
        registry.DeleteKey(QStringLiteral("SOFTWARE\\Quorvel"));
    }

    // A context as the main window makes it.
    static std::unique_ptr<TRegistration> makeContext()
    {
        return create<TRegistration>(appScribane, QStringLiteral("Scribane"), QStringLiteral("scribane"), ProgramKey,
                                     TAboutButtonEvent{}, QStringLiteral("https://www.quorvel.com/scribane.html"),
                                     QStringLiteral("https://www.quorvel.com/"), QStringLiteral("scribane.chm"));
    }
    // makeContext, installed as the singleton.
    static TRegistration& installContext()
    {
        SetRegistration(makeContext());
        return GetRegistration();
    }

    QString dataFile() const { return root + QStringLiteral("local/Quorvel/Scribane/application.data"); }
    QString installFolder() const { return root + QStringLiteral("install/"); }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScopedEnvironment env;
    QString root;

private:
    QTemporaryDir FRoot;
    // The hooks as they were before the context unit started.
    QString (*FProgramNameHook)() = nullptr;
    QString (*FCsvLogFileNameHook)() = nullptr;
    QString (*FFormInfoAppNameHook)() = nullptr;
    TLanguageFolderHooks FLanguageHooks;
};

} // namespace scribane::testing
