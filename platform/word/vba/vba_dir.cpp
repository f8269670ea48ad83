/*
 * Parses a decompressed `dir` stream record by record into a VbaDir. Each record is a 2-byte id, a
 * 4-byte size and that many bytes of data. Project records are taken as they come, while module
 * records gather in a PendingModule between a MODULENAME record and its terminator. The
 * byte-string names are decoded with the project's code page only after the whole stream has been
 * read.
 */
#include "platform/word/vba/vba_dir.h"

#include "platform/word/vba/vba_error.h"
#include "platform/word/vba/vba_text.h"

#include <optional>

namespace scribane::word {

namespace {

// Record ids of the `dir` stream.
enum : quint16 {
    ProjectCodePage = 0x0003,
    ProjectName = 0x0004,
    ProjectVersion = 0x0009, // its size field says 4, but 6 bytes follow it
    ProjectModules = 0x000F,
    ProjectTerminator = 0x0010,
    ModuleName = 0x0019,
    ModuleStreamName = 0x001A,
    ModuleStreamNameUnicode = 0x0032,
    ModuleOffset = 0x0031,
    ModuleTypeProcedural = 0x0021,
    ModuleTypeOther = 0x0022,
    ModuleTerminator = 0x002B,
    ModuleNameUnicode = 0x0047,
};

// Little-endian value of `size` bytes starting at `at`; the caller keeps the range in bounds.
quint32 readLittle(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int k = size - 1; k >= 0; --k)
        value = (value << 8) | quint8(bytes.at(at + k));
    return value;
}

// An odd trailing byte is left out by the halving.
QString fromUtf16(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// A module's records while its group is still open: byte names wait for the code page, and Unicode
// forms, when given, take precedence.
struct PendingModule {
    QByteArray name;
    std::optional<QString> nameUnicode;
    QByteArray streamName;
    std::optional<QString> streamNameUnicode;
    std::optional<quint32> offset;
    bool procedural = true;
};

} // namespace

VbaDir readVbaDir(const QByteArray& dir)
{
    VbaDir result;
    QByteArray projectName;
    bool sawCodePage = false;
    bool sawTerminator = false;
    std::optional<PendingModule> module;
    std::vector<PendingModule> modules;
    qsizetype at = 0;
    // Reading stops at the project terminator; any bytes after it are not read.
    while (at < dir.size() && !sawTerminator) {
        if (dir.size() - at < 6)
            throw VbaError("the project's dir stream ends inside a record");
        const quint16 id = quint16(readLittle(dir, at, 2));
        qsizetype size = readLittle(dir, at + 2, 4);
        // Forcing the size steps over all 6 bytes, so the next record is read from its id rather
        // than from inside this one.
        if (id == ProjectVersion)
            size = 6;
        at += 6;
        // `size` comes from 4 unsigned bytes and is never negative; comparing it with the bytes
        // left avoids computing `at + size`.
        if (size > dir.size() - at)
            throw VbaError("a record of the project's dir stream runs past its end");
        const QByteArray data = dir.mid(at, size);
        at += size;
        auto needSize = [&](qsizetype wanted) {
            if (size != wanted)
                throw VbaError("a record of the project's dir stream has the wrong size");
        };
        switch (id) {
        case ProjectCodePage:
            needSize(2);
            result.codePage = quint16(readLittle(data, 0, 2));
            if (!knownCodePage(result.codePage))
                throw VbaError("the project's code page " + std::to_string(result.codePage) + " is not known");
            sawCodePage = true;
            break;
        case ProjectName:
            projectName = data;
            break;
        case ModuleName:
            // A new MODULENAME while a module is open means the earlier one had no terminator.
            if (module)
                throw VbaError("a module of the project's dir stream has no end");
            module.emplace();
            module->name = data;
            break;
        case ModuleNameUnicode:
        case ModuleStreamName:
        case ModuleStreamNameUnicode:
        case ModuleOffset:
        case ModuleTypeProcedural:
        case ModuleTypeOther:
        case ModuleTerminator:
            if (!module)
                throw VbaError("the project's dir stream has a module record outside a module");
            if (id == ModuleNameUnicode) {
                module->nameUnicode = fromUtf16(data);
            } else if (id == ModuleStreamName) {
                module->streamName = data;
            } else if (id == ModuleStreamNameUnicode) {
                module->streamNameUnicode = fromUtf16(data);
            } else if (id == ModuleOffset) {
                needSize(4);
                module->offset = readLittle(data, 0, 4);
            } else if (id == ModuleTypeProcedural || id == ModuleTypeOther) {
                module->procedural = id == ModuleTypeProcedural;
            } else {
                // The terminator moves the module into the list and closes it, so any module
                // record before the next MODULENAME raises.
                modules.push_back(std::move(*module));
                module.reset();
            }
            break;
        case ProjectTerminator:
            sawTerminator = true;
            break;
        case ProjectModules:
        // Ids not handled are skipped; their data was already stepped over above.
        default:
            break; // information this program does not need
        }
    }
    // A module still open at the project terminator also counts as the stream ending early.
    if (!sawTerminator || module)
        throw VbaError("the project's dir stream ends before its terminator");
    if (!sawCodePage)
        throw VbaError("the project's dir stream gives no code page");
    result.projectName = decodeCodePage(projectName, result.codePage);
    // Modules keep the order of their terminators in the stream.
    for (PendingModule& pending : modules) {
        if (!pending.offset)
            throw VbaError("a module of the project's dir stream gives no source offset");
        VbaModuleEntry entry;
        entry.name = pending.nameUnicode ? *pending.nameUnicode : decodeCodePage(pending.name, result.codePage);
        entry.streamName =
            pending.streamNameUnicode ? *pending.streamNameUnicode : decodeCodePage(pending.streamName, result.codePage);
        // Checked after the form is chosen, so an empty Unicode name raises even when the byte
        // name is not empty.
        if (entry.streamName.isEmpty())
            throw VbaError("a module of the project's dir stream names no stream");
        entry.textOffset = *pending.offset;
        entry.procedural = pending.procedural;
        result.modules.push_back(std::move(entry));
    }
    return result;
}

} // namespace scribane::word
