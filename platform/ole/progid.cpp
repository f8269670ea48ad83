/*
 * Keeps one process-wide, mutex-guarded table of server factories keyed by lower-cased ProgID,
 * split into local-server and in-process sets, each holding exact keys and version patterns, plus
 * a map of registered running objects and an optional lookup for other processes. Registration and
 * removal edit the table under the lock. Creation and the active-object lookup copy what they need
 * while holding the lock, then release it before calling out. getActiveOleObject tries the exact
 * key, then the version-independent key, then the running lookup, and raises only when all three
 * fail.
 */
#include "platform/ole/progid.h"

#include <QHash>

#include <mutex>

namespace scribane::ole {

namespace {

// ProgIDs are keyed in lower case; a pattern is kept as its prefix with the
// final dot ("word.application.").
struct Classes {
    QHash<QString, OleFactory> exact;
    QHash<QString, OleFactory> patterns;
};

struct ProgIdTable {
    std::mutex lock;
    Classes inProcess;
    Classes localServer;
    QHash<QString, OleObject> active;
    std::function<OleObject(const QString&)> runningLookup;
};

ProgIdTable& table()
{
    // A function-local static is initialised once and thread-safely on first call, so the table
    // exists before its mutex is first taken.
    static ProgIdTable instance;
    return instance;
}

QString keyOf(const QString& progId)
{
    return progId.toLower();
}

bool isPattern(const QString& key)
{
    return key.endsWith(QLatin1String(".*"));
}

QString patternPrefix(const QString& key)
{
    // Only the "*" is dropped, so "word.application.*" is stored as "word.application.", and the
    // bare "word.application" never matches it because no dot follows in that key.
    return key.left(key.size() - 1); // keeps the dot
}

// The version-independent form of a versioned ProgID ("word.application.16"
// gives "word.application"), or an empty text when it has no version.
QString withoutVersion(const QString& key)
{
    // Whatever follows the last dot counts as the version, numeric or not; "word.application" has
    // one dot and gets no fallback.
    if (key.count(QLatin1Char('.')) < 2)
        return QString();
    return key.left(key.lastIndexOf(QLatin1Char('.')));
}

OleFactory findFactory(const Classes& t, const QString& key)
{
    if (auto it = t.exact.constFind(key); it != t.exact.constEnd())
        return it.value();
    // The longest pattern whose prefix the ProgID extends.
    OleFactory found;
    qsizetype longest = -1;
    for (auto it = t.patterns.constBegin(); it != t.patterns.constEnd(); ++it) {
        // The ProgID must be strictly longer than the prefix, so something follows the dot. For
        // "word.application.16" with patterns "word." (5 characters) and "word.application." (17),
        // the second wins because 17 is greater than 5.
        if (key.size() > it.key().size() && key.startsWith(it.key()) && it.key().size() > longest) {
            found = it.value();
            longest = it.key().size();
        }
    }
    return found;
}

// A local server wins over an in-process one, as a client asking for
// either gets it.
OleFactory findAnyFactory(const ProgIdTable& t, const QString& key)
{
    if (OleFactory local = findFactory(t.localServer, key))
        return local;
    return findFactory(t.inProcess, key);
}

OleObject createWith(const OleFactory& factory, const QString& progId)
{
    if (!factory)
        throw EOleSysError(QStringLiteral("%1, ProgID: \"%2\"").arg(oleErrorText(CO_E_CLASSSTRING), progId),
                           CO_E_CLASSSTRING);
    // The factory runs outside the lock: a server may register ProgIDs or
    // active objects while it starts.
    std::shared_ptr<Dispatch> object = factory(progId);
    if (!object)
        throw EOleSysError(E_NOINTERFACE_);
    return OleObject(std::move(object));
}

} // namespace

void registerProgId(const QString& progId, OleFactory factory, ServerContext context)
{
    const QString key = keyOf(progId);
    ProgIdTable& t = table();
    std::lock_guard guard(t.lock);
    Classes& classes = context == ServerContext::LocalServer ? t.localServer : t.inProcess;
    // QHash::insert replaces an earlier factory under the same key, so registering twice keeps
    // only the later one.
    if (isPattern(key))
        classes.patterns.insert(patternPrefix(key), std::move(factory));
    else
        classes.exact.insert(key, std::move(factory));
}

void unregisterProgId(const QString& progId)
{
    unregisterProgId(progId, ServerContext::InProcess);
    unregisterProgId(progId, ServerContext::LocalServer);
}

void unregisterProgId(const QString& progId, ServerContext context)
{
    const QString key = keyOf(progId);
    ProgIdTable& t = table();
    std::lock_guard guard(t.lock);
    Classes& classes = context == ServerContext::LocalServer ? t.localServer : t.inProcess;
    if (isPattern(key))
        classes.patterns.remove(patternPrefix(key));
    else
        classes.exact.remove(key);
}

OleObject createOleObject(const QString& progId)
{
    OleFactory factory;
    {
        ProgIdTable& t = table();
        std::lock_guard guard(t.lock);
        // The std::function is copied out, so the copy stays callable even if the ProgID is
        // unregistered while createWith runs it.
        factory = findAnyFactory(t, keyOf(progId));
    }
    return createWith(factory, progId);
}

OleObject createInProcessOleObject(const QString& progId)
{
    OleFactory factory;
    {
        ProgIdTable& t = table();
        std::lock_guard guard(t.lock);
        factory = findFactory(t.inProcess, keyOf(progId));
    }
    return createWith(factory, progId);
}

bool isProgIdRegistered(const QString& progId)
{
    ProgIdTable& t = table();
    std::lock_guard guard(t.lock);
    return static_cast<bool>(findAnyFactory(t, keyOf(progId)));
}

OleObject getActiveOleObject(const QString& progId)
{
    const QString key = keyOf(progId);
    ProgIdTable& t = table();
    std::function<OleObject(const QString&)> lookup;
    {
        std::lock_guard guard(t.lock);
        auto it = t.active.constFind(key);
        if (it == t.active.constEnd()) {
            // The version-independent form is tried only when the exact key has no entry.
            const QString independent = withoutVersion(key);
            if (!independent.isEmpty())
                it = t.active.constFind(independent);
        }
        if (it != t.active.constEnd())
            return it.value();
        // The lookup is copied so that a concurrent setRunningObjectLookup cannot change it while
        // it runs unlocked.
        lookup = t.runningLookup;
    }
    // The lookup runs outside the lock: it may connect to another process.
    if (lookup) {
        OleObject running = lookup(progId);
        if (!running.isNull())
            return running;
    }
    throw EOleSysError(MK_E_UNAVAILABLE);
}

void setRunningObjectLookup(std::function<OleObject(const QString& progId)> lookup)
{
    ProgIdTable& t = table();
    std::lock_guard guard(t.lock);
    t.runningLookup = std::move(lookup);
}

void registerActiveObject(const QString& progId, const OleObject& object)
{
    const QString key = keyOf(progId);
    ProgIdTable& t = table();
    std::lock_guard guard(t.lock);
    // A later registration under the same lower-cased key replaces the object held before.
    if (object.isNull())
        t.active.remove(key);
    else
        t.active.insert(key, object);
}

void revokeActiveObject(const QString& progId)
{
    const QString key = keyOf(progId);
    ProgIdTable& t = table();
    std::lock_guard guard(t.lock);
    // Only the exact lower-cased key is removed; revoking "word.application.16" leaves an object
    // registered as "word.application" in place.
    t.active.remove(key);
}

} // namespace scribane::ole
