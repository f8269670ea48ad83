#pragma once
// The VBA project of a .docm or .dotm package (word/vbaProject.bin): its
// modules' source read from the compound file, edited line by line as a
// CodeModule is, and written back into a compound file that keeps every
// other stream as it was.

#include "platform/word/vba/compound_storage.h"
#include "platform/word/vba/vba_dir.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace scribane::word {

class VbaModule {
public:
    // Word's vbext_ComponentType: standard module, class module, user form,
    // document module.
    enum Type { Standard = 1, Class = 2, Form = 3, Document = 100 };

    VbaModule(VbaModuleEntry entry, Type type, const QString& source, quint16 codePage);

    const QString& name() const { return FEntry.name; }
    Type type() const { return FType; }
    const VbaModuleEntry& entry() const { return FEntry; }
    bool isChanged() const { return FChanged; }

    // The code as the code window shows it: without the leading
    // "Attribute VB_" lines and the attribute lines of procedures and
    // variables ("Attribute Greet.VB_Description = ..."), which are kept.
    int countOfLines() const { return int(FLines.size()); }
    // Lines `start` (from 1) to `start + count - 1` joined by CR LF. The
    // callers check the range.
    QString lines(int start, int count) const;
    void deleteLines(int start, int count);
    // Inserts `text` (one or more lines) before line `line`; `line` one past
    // the last appends. Raises VbaError when the code page lacks a character.
    void insertLines(int line, const QString& text);
    // The whole source as stored: the module's attribute lines, then the
    // code with each member's attribute lines after its declaration (where
    // they were when the member is declared no more).
    QString source() const;

private:
    // An attribute line of a member, hidden from the code.
    struct MemberAttribute {
        QString line;
        QString member;  // "" for a module attribute among the code
        int after = 0;   // how many code lines stood before it
    };
    // Where a member attribute goes in the code as it is now: how many code
    // lines stand before it.
    int placeOf(const MemberAttribute& attribute) const;

    VbaModuleEntry FEntry;
    Type FType;
    quint16 FCodePage;
    QString FHeader; // the "Attribute VB_" lines, each with its line end
    QStringList FLines;
    std::vector<MemberAttribute> FMemberAttributes;
    bool FChanged = false;
};

class VbaProject {
public:
    // Reads `bin`, the compound file. Raises VbaError when it is damaged.
    static std::unique_ptr<VbaProject> read(const QByteArray& bin);

    const QString& name() const { return FDir.projectName; }
    quint16 codePage() const { return FDir.codePage; }
    // Locked for viewing (the `GC` state) and not unlocked yet.
    bool isLocked() const { return FLockedForViewing && !FUnlocked; }
    bool isLockedForViewing() const { return FLockedForViewing; }
    // Checks `password` against the `DPB` hash; a match unlocks the project
    // until it is read again. Unlocking writes nothing.
    bool unlock(const QString& password);

    int moduleCount() const { return int(FModules.size()); }
    VbaModule& module(int index) { return *FModules[size_t(index)]; }
    bool isChanged() const;

    // The compound file with the changed modules' source compressed after
    // their text offset, `_VBA_PROJECT` reset (so Office compiles the code
    // again) and every other stream and storage kept. Raises VbaError.
    QByteArray write() const;

private:
    VbaProject() = default;
    void readProjectStream();

    CompoundEntry FRoot;
    VbaDir FDir;
    std::vector<std::unique_ptr<VbaModule>> FModules;
    QStringList FDocumentModules; // "Document=" names of the PROJECT stream
    QStringList FFormModules;     // "BaseClass=" names
    QByteArray FPasswordData;     // the `DPB` data ("" when none could be read)
    bool FLockedForViewing = false;
    bool FUnlocked = false;
};

} // namespace scribane::word
