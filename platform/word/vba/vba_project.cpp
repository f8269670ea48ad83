/*
 * Reads the modules of a VBA project from its compound file, lets their code be edited as line
 * lists, and writes the edited source back. VbaProject::read requires the VBA storage and its dir
 * stream, reads the PROJECT stream for module kinds and lock state, then decompresses and decodes
 * each module's source from its text offset. VbaModule splits that source into a header of module
 * attributes, code lines, and member attribute lines kept aside; source() puts the member
 * attributes back beside their declarations. write() copies the whole tree, replaces only the
 * changed modules' source and resets `_VBA_PROJECT`.
 */
#include "platform/word/vba/vba_project.h"

#include "platform/word/vba/ovba_compression.h"
#include "platform/word/vba/vba_error.h"
#include "platform/word/vba/vba_protection.h"
#include "platform/word/vba/vba_text.h"

#include <QRegularExpression>

#include <algorithm>

namespace scribane::word {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// `_VBA_PROJECT` with no performance cache and version 0xFFFF: Office then
// ignores the compiled state and compiles the source again.
const QByteArray kResetVbaProject = QByteArray::fromHex("CC61FFFF000000");

QStringList splitCode(const QString& text)
{
    // CR LF is tried first, so it counts as one line end; text ending in a line end yields a last
    // empty string, which becomes an empty line.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineEnds);
}

// An attribute line among the code: "Attribute Name.VB_..." of a member,
// or "Attribute VB_..." of the module. Captures the member's name.
const QRegularExpression& attributeLine()
{
    // "Attribute Greet.VB_Description" captures "Greet"; "Attribute VB_Name" matches with nothing
    // captured, which marks a module attribute.
    static const QRegularExpression pattern(QStringLiteral("^Attribute[ \\t]+(?:([^\\s.=]+)\\.)?VB_"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// True when `line` declares `member`: a procedure, property, event,
// declared routine, variable or constant of that name.
bool declares(const QString& line, const QString& member)
{
    // One or more keywords, then the escaped name with no word character after it: "Public Sub
    // Greet()" and "Dim Greet As Long" declare Greet, "Sub Greeting" does not. Built on each call
    // because the name varies.
    const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:(?:Public|Private|Friend|Static|Global|Dim|Const|WithEvents|Sub|Function|Event|Declare|PtrSafe|"
                       "Property[ \\t]+(?:Get|Let|Set))[ \\t]+)+%1(?![\\w])")
            .arg(QRegularExpression::escape(member)),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(line).hasMatch();
}

const CompoundEntry& requireChild(const CompoundEntry& storage, const QString& name, bool wantStorage)
{
    const CompoundEntry* child = childEntry(storage, name);
    // A child of the other kind counts as missing too.
    if (!child || child->storage != wantStorage)
        throw VbaError("the project has no " + name.toStdString() + (wantStorage ? " storage" : " stream"));
    return *child;
}

} // namespace

VbaModule::VbaModule(VbaModuleEntry entry, Type type, const QString& source, quint16 codePage)
    : FEntry(std::move(entry))
    , FType(type)
    , FCodePage(codePage)
{
    QString rest = source;
    // A module's source may be padded with zero bytes at its end.
    while (rest.endsWith(QChar(u'\0')))
        rest.chop(1);
    qsizetype at = 0;
    // Leading lines starting with "Attribute VB_" in any case form the header; a last such line
    // without a line end takes the rest of the source.
    while (rest.mid(at, 13).compare(QLatin1String("Attribute VB_"), Qt::CaseInsensitive) == 0) {
        const qsizetype end = rest.indexOf(kLineEnd, at);
        at = end < 0 ? rest.size() : end + 2;
    }
    FHeader = rest.left(at);
    rest = rest.mid(at);
    // One final line end closes the last line and does not make an empty line.
    if (rest.endsWith(kLineEnd))
        rest.chop(2);
    // Nothing after the header gives no lines, while a single line end after it gives one empty
    // line; `at` indexes `source` too, since only the end of `rest` was chopped.
    if (rest.isEmpty() && !source.mid(at).startsWith(kLineEnd))
        return;
    for (const QString& line : rest.split(kLineEnd)) {
        const QRegularExpressionMatch attribute = attributeLine().match(line);
        // Member attribute lines leave the code and record how many code lines came before them,
        // so they can be placed again when no declaration matches.
        if (attribute.hasMatch())
            FMemberAttributes.push_back({line, attribute.captured(1), int(FLines.size())});
        else
            FLines.append(line);
    }
}

int VbaModule::placeOf(const MemberAttribute& attribute) const
{
    const int lines = int(FLines.size());
    if (!attribute.member.isEmpty()) {
        // The first declaring line wins when several lines declare the name.
        for (int k = 0; k < lines; ++k) {
            if (!declares(FLines.at(k), attribute.member))
                continue;
            // After the whole declaration, continued lines included.
            int after = k + 1;
            // A line ending in " _" continues on the next: a declaration on index 2 that ends so,
            // followed by a line that does not, places the attribute at 4.
            while (after < lines && FLines.at(after - 1).endsWith(QLatin1String(" _")))
                ++after;
            return after;
        }
    }
    // A module attribute, or a member declared no more, goes back where it was, clamped when lines
    // were deleted since.
    return std::min(attribute.after, lines);
}

QString VbaModule::lines(int start, int count) const
{
    // `start` counts from 1; QStringList::mid clips a range running past the end.
    return FLines.mid(start - 1, count).join(kLineEnd);
}

void VbaModule::deleteLines(int start, int count)
{
    if (count <= 0)
        return;
    FLines.remove(start - 1, count);
    // A changed module is the only kind write() rewrites.
    FChanged = true;
}

void VbaModule::insertLines(int line, const QString& text)
{
    // Checked before any line is inserted, so text that fails leaves the module unchanged; the
    // encoded bytes are discarded.
    encodeCodePage(text, FCodePage); // raises for a character the code page lacks
    const QStringList added = splitCode(text);
    // Inserting at successive positions keeps the text's lines in their order.
    for (qsizetype k = 0; k < added.size(); ++k)
        FLines.insert(line - 1 + k, added.at(k));
    FChanged = true;
}

QString VbaModule::source() const
{
    QStringList code = FLines;
    // Placed from the last place to the first, so earlier places stay;
    // attributes of one place keep their order.
    std::vector<std::pair<int, const MemberAttribute*>> placed;
    // Places are computed against the code without attributes, then filled from the highest place
    // down so that inserts do not shift the places still to come.
    for (const MemberAttribute& attribute : FMemberAttributes)
        placed.emplace_back(placeOf(attribute), &attribute);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; k < placed.size();) {
        size_t end = k;
        while (end < placed.size() && placed[end].first == placed[k].first)
            ++end;
        // Within one place, inserting from the last attribute to the first at the same index
        // leaves them in their original order.
        for (size_t j = end; j-- > k;)
            code.insert(placed[k].first, placed[j].second->line);
        k = end;
    }
    // Empty only when there are no code lines and no member attributes; then the header is
    // returned as it is, with no line end added.
    if (code.isEmpty())
        return FHeader;
    // The header gets a line end when its last line lacks one, so the code starts on a line of its
    // own.
    const QString header = FHeader.isEmpty() || FHeader.endsWith(kLineEnd) ? FHeader : FHeader + kLineEnd;
    return header + code.join(kLineEnd) + kLineEnd;
}

std::unique_ptr<VbaProject> VbaProject::read(const QByteArray& bin)
{
    std::unique_ptr<VbaProject> project(new VbaProject);
    // The dir stream gives the code page that the PROJECT stream is decoded with, and the PROJECT
    // stream's lists decide the module types below, so this order is needed.
    project->FRoot = readCompoundFile(bin);
    const CompoundEntry& vba = requireChild(project->FRoot, QStringLiteral("VBA"), true);
    project->FDir = readVbaDir(decompressVba(requireChild(vba, QStringLiteral("dir"), false).bytes));
    project->readProjectStream();
    for (const VbaModuleEntry& entry : project->FDir.modules) {
        const CompoundEntry& stream = requireChild(vba, entry.streamName, false);
        // An offset equal to the stream's size passes here and leaves an empty container, which
        // decompressVba rejects for its missing signature byte.
        if (entry.textOffset > quint32(stream.bytes.size()))
            throw VbaError("a module's source offset lies past the end of its stream");
        const QString source = decodeCodePage(decompressVba(stream.bytes.mid(qsizetype(entry.textOffset))), project->FDir.codePage);
        VbaModule::Type type = VbaModule::Standard;
        // Non-procedural modules are told apart by the PROJECT stream's lists, matched without
        // regard to case; a name in neither list is a class module.
        if (!entry.procedural) {
            type = project->FDocumentModules.contains(entry.name, Qt::CaseInsensitive) ? VbaModule::Document
                   : project->FFormModules.contains(entry.name, Qt::CaseInsensitive) ? VbaModule::Form
                                                                                      : VbaModule::Class;
        }
        project->FModules.push_back(std::make_unique<VbaModule>(entry, type, source, project->FDir.codePage));
    }
    return project;
}

void VbaProject::readProjectStream()
{
    // The PROJECT stream is optional in a damaged but readable project:
    // without it every module is visible and no password is known.
    const CompoundEntry* stream = childEntry(FRoot, QStringLiteral("PROJECT"));
    if (!stream || stream->storage)
        return;
    const QString text = decodeCodePage(stream->bytes, FDir.codePage);
    for (const QString& line : text.split(kLineEnd)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without '=' and lines that start with it.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals);
        QString value = line.mid(equals + 1);
        // Surrounding quotes are stripped, so quoted module names are stored bare.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (key == QLatin1String("Document")) {
            // Only the part before the first '/' is the module's name.
            FDocumentModules.append(value.section(QLatin1Char('/'), 0, 0));
        } else if (key == QLatin1String("BaseClass")) {
            FFormModules.append(value);
        } else if (key == QLatin1String("GC")) {
            const QByteArray state = unscrambleVbaValue(value.toLatin1());
            // Only a single zero byte after unscrambling means locked for viewing; any other
            // result leaves the project viewable.
            FLockedForViewing = state.size() == 1 && state.at(0) == '\0';
        } else if (key == QLatin1String("DPB")) {
            FPasswordData = unscrambleVbaValue(value.toLatin1());
        }
    }
}

bool VbaProject::unlock(const QString& password)
{
    // A project never locked, or already unlocked, accepts any password.
    if (!FLockedForViewing || FUnlocked)
        return true;
    // Without password data, no password can match.
    if (FPasswordData.isEmpty())
        return false;
    QByteArray encoded;
    try {
        encoded = encodeCodePage(password, FDir.codePage);
    } catch (const VbaError&) {
        return false; // a password the code page cannot hold matches none
    }
    FUnlocked = vbaPasswordMatches(FPasswordData, encoded);
    return FUnlocked;
}

bool VbaProject::isChanged() const
{
    for (const auto& module : FModules)
        if (module->isChanged())
            return true;
    return false;
}

QByteArray VbaProject::write() const
{
    // Works on a copy so the tree stays as read and write() can run again.
    CompoundEntry root = FRoot;
    // read() found the VBA storage and each module's stream in this tree, and FRoot is not changed
    // afterwards, so these lookups find their entries.
    CompoundEntry& vba = *childEntry(root, QStringLiteral("VBA"));
    for (const auto& module : FModules) {
        if (!module->isChanged())
            continue;
        CompoundEntry& stream = *childEntry(vba, module->entry().streamName);
        // Bytes before the text offset are kept as they were; only the compressed source after
        // them is replaced.
        stream.bytes = stream.bytes.left(qsizetype(module->entry().textOffset)) +
                       compressVba(encodeCodePage(module->source(), FDir.codePage));
    }
    // Replaced on every write, whether or not any module changed, but only when the entry is a
    // stream.
    if (CompoundEntry* cache = childEntry(vba, QStringLiteral("_VBA_PROJECT")); cache && !cache->storage)
        cache->bytes = kResetVbaProject;
    return writeCompoundFile(root);
}

} // namespace scribane::word
