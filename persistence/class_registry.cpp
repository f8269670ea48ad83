/*
 * Keeps one process-wide registry behind a single mutex: the owned TClassInfo of every class made
 * known, an index of registered classes by lower-cased short name, and a table of XML node names.
 * DefineClass and ClassInfoOf both go through entryFor, which builds a missing entry and fills its
 * hooks from known ancestors. RegisterClass then makes an entry findable for GetClass, FindClass
 * and FindClassByName.
 */
#include "persistence/class_registry.h"

#include <QHash>

#include <map>
#include <memory>
#include <mutex>

namespace scribane {

namespace {

struct Registry {
    std::mutex lock;
    // Owns every TClassInfo and nothing here erases from it, so the pointers handed out stay valid
    // for the life of the process.
    std::map<const QMetaObject*, std::unique_ptr<TClassInfo>> known;
    QHash<QString, const TClassInfo*> registered; // lower-cased name -> class
    QHash<QString, QString> nodeNames;
};

Registry& registry()
{
    static Registry r;
    return r;
}

QString defaultRootName()
{
    return QStringLiteral("object");
}

// Fills missing hooks from the nearest ancestor that has them (lock held).
void inheritHooks(Registry& r, TClassInfo& info)
{
    // Walks the ancestors from the nearest upward; a hook is copied only while it is still empty,
    // so the nearest known ancestor that has it wins. Ancestors made known later do not reach
    // entries already built.
    for (const QMetaObject* m = info.MetaObject->superClass(); m; m = m->superClass()) {
        auto it = r.known.find(m);
        if (it == r.known.end())
            continue;
        if (!info.XmlRootName && it->second->XmlRootName)
            info.XmlRootName = it->second->XmlRootName;
        if (!info.BeforeLoadXmlStream && it->second->BeforeLoadXmlStream)
            info.BeforeLoadXmlStream = it->second->BeforeLoadXmlStream;
    }
    if (!info.XmlRootName)
        info.XmlRootName = defaultRootName;
    if (!info.BeforeLoadXmlStream)
        info.BeforeLoadXmlStream = [](QIODevice&) {};
}

TClassInfo& entryFor(Registry& r, const QMetaObject* meta)
{
    auto& slot = r.known[meta];
    if (!slot) {
        slot = std::make_unique<TClassInfo>();
        slot->MetaObject = meta;
        if (meta->constructorCount() > 0)
            slot->Construct = [meta]() -> QObject* { return meta->newInstance(); };
        inheritHooks(r, *slot);
    }
    return *slot;
}

} // namespace

const TClassInfo* detail::DefineClass(const QMetaObject* meta, std::function<QObject*()> construct,
                                      std::function<QString()> xmlRootName,
                                      std::function<void(QIODevice&)> beforeLoadXmlStream)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // entryFor has already filled inherited or default hooks, so the class's own non-empty
    // functions replace them here.
    TClassInfo& info = entryFor(r, meta);
    if (construct)
        info.Construct = std::move(construct);
    if (xmlRootName)
        info.XmlRootName = std::move(xmlRootName);
    if (beforeLoadXmlStream)
        info.BeforeLoadXmlStream = std::move(beforeLoadXmlStream);
    return &info;
}

const TClassInfo* ClassInfoOf(const QMetaObject* meta)
{
    if (!meta)
        return nullptr;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return &entryFor(r, meta);
}

void RegisterClass(const TClassInfo* info)
{
    if (!info)
        return;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.registered.insert(info->ClassName().toLower(), info);
}

void UnRegisterClass(const TClassInfo* info)
{
    if (!info)
        return;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    const QString key = info->ClassName().toLower();
    // Removes the name only while it still maps to this class, so unregistering a class that
    // another class of the same name replaced leaves the replacement registered.
    if (r.registered.value(key) == info)
        r.registered.remove(key);
}

const TClassInfo* GetClass(const QString& className)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.registered.value(className.toLower(), nullptr);
}

const TClassInfo* FindClass(const QString& className)
{
    if (const TClassInfo* info = GetClass(className))
        return info;
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
}

const TClassInfo* FindClassByName(const QString& className)
{
    if (className.isEmpty())
        return nullptr;
    // GetClass takes and releases the non-recursive lock itself, so it has to run before the lock
    // below is taken.
    if (const TClassInfo* info = GetClass(className))
        return info;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // The map is ordered by meta-object address, so when two known classes share a short name,
    // which one is returned depends on that order.
    for (const auto& [meta, info] : r.known)
        if (info->ClassName().compare(className, Qt::CaseInsensitive) == 0)
            return info.get();
    return nullptr;
}

void RegisterXmlNodeClassName(const QString& nodeName, const QString& className)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.nodeNames.insert(nodeName, className);
}

QString GetXmlNodeClassName(const QString& nodeName)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.nodeNames.value(nodeName);
}

} // namespace scribane
