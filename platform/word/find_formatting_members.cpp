/*
 * Turns a criteria accessor into the dispatch members of a Find or Replacement. Font,
 * ParagraphFormat and Frame are getter-only members that build a fresh criteria object on each
 * read. Every such object shares the criteria pointer and a single KeptCriteria map, which is
 * created once per findFormattingMembers call. A Kind fixes each property's undefined value, its
 * undefined test and its stored variant type. Held members pass through a MemberSpec read/write
 * pair into a FormatCriteria field, while kept members store the typed variant in the map. Each
 * put is first checked with isUndefined, so the sentinel clears and any other value is converted
 * by typed before storing.
 */
#include "platform/word/find_formatting_members.h"

#include <map>

namespace scribane::word {

using ole::OleVariant;
using Arguments = ole::DispatchObject::Arguments;

namespace {

using CriteriaAccess = std::function<std::shared_ptr<FormatCriteria>()>;

// Criteria that FormatCriteria does not hold, by "Object.Member".
struct KeptCriteria {
    // Keys are an object name plus member, such as "Font.Shadow"; values are already converted by
    // typed, and a missing key means the member is undefined.
    std::map<QString, OleVariant> values;
};

// Each Kind selects three things at once: the undefined value a getter returns, how a put is
// tested for undefined, and the variant type a stored value gets.
enum class Kind { Flag, Code, Measure, Text };

// Flags and codes share the I4 sentinel; measures return the same number as an R4 so a getter's
// type matches what is stored; text returns an empty BSTR.
OleVariant undefinedOf(Kind kind)
{
    switch (kind) {
    case Kind::Flag:
    case Kind::Code:
        return OleVariant(WdUndefined);
    case Kind::Measure:
        return OleVariant(static_cast<float>(WdUndefined));
    case Kind::Text:
        return OleVariant(QString());
    }
    // Reached only for a Kind outside the four listed, giving an EMPTY variant.
    return OleVariant();
}

// For text both EMPTY and "" count as undefined; for other kinds only EMPTY or a number equal to
// the sentinel does.
bool isUndefined(Kind kind, const OleVariant& value)
{
    if (kind == Kind::Text)
        return value.isEmpty() || value.toString().isEmpty();
    if (value.isEmpty())
        return true;
    // A string put to a non-text member never counts as undefined, even if its text is the
    // sentinel's digits; typed then converts it like any other value.
    if (value.vt() == ole::VT_BSTR)
        return false;
    // Comparing as double matches both I4 9999999 and R4 9999999.0, since 9999999 is below 2^24
    // and so exact in a float.
    return value.toDouble() == WdUndefined;
}

// The value as the member's type: flags -1/0, codes I4, measures R4, text BSTR.
OleVariant typed(Kind kind, const OleVariant& value)
{
    switch (kind) {
    case Kind::Flag:
        // Any true value, such as 1, is stored as -1, so flags always read back as -1 or 0.
        return OleVariant(std::int32_t(value.toBool() ? -1 : 0));
    case Kind::Code:
        return OleVariant(value.toInt());
    case Kind::Measure:
        return value.changeType(ole::VT_R4);
    case Kind::Text:
        return OleVariant(value.toString());
    }
    return value;
}

// One member: how it reads and writes its criterion.
struct MemberSpec {
    QString name;
    Kind kind;
    // Called on every get, so a read always reflects the criteria's current state.
    std::function<OleVariant(const FormatCriteria&)> read; // undefined when unset
    // Receives either EMPTY or a value already passed through typed.
    std::function<void(FormatCriteria&, const OleVariant&)> write; // EMPTY clears
};

// Binds a pointer to an optional FormatCriteria field; T picks the conversion at compile time, so
// one template serves bool, int, double and QString fields.
template <typename T>
MemberSpec held(const QString& name, Kind kind, std::optional<T> FormatCriteria::*field)
{
    return {name, kind,
            [kind, field](const FormatCriteria& criteria) {
                const std::optional<T>& value = criteria.*field;
                if (!value)
                    return undefinedOf(kind);
                // bool reads as -1/0 and double narrows to float, matching what typed stores for
                // Flag and Measure; int and QString go into the variant directly.
                if constexpr (std::is_same_v<T, bool>)
                    return OleVariant(std::int32_t(*value ? -1 : 0));
                else if constexpr (std::is_same_v<T, double>)
                    return OleVariant(static_cast<float>(*value));
                else
                    return OleVariant(*value);
            },
            [field](FormatCriteria& criteria, const OleVariant& value) {
                // Resetting the optional drops the criterion entirely rather than storing the
                // sentinel in the field.
                if (value.isEmpty()) {
                    criteria.*field = std::nullopt;
                    return;
                }
                // Converts back to the field's own type; a Measure arrives as R4, so the stored
                // double holds the float-rounded value.
                if constexpr (std::is_same_v<T, bool>)
                    criteria.*field = value.toBool();
                else if constexpr (std::is_same_v<T, double>)
                    criteria.*field = value.toDouble();
                else if constexpr (std::is_same_v<T, int>)
                    criteria.*field = value.toInt();
                else
                    criteria.*field = value.toString();
            }};
}

// Properties over criteria, with `kept` holding the members FormatCriteria lacks.
class CriteriaObject : public WordObject {
public:
    // Holds the criteria and kept store through shared pointers; objects built from the same
    // pointers see each other's puts.
    CriteriaObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria, std::shared_ptr<KeptCriteria> kept)
        : WordObject(std::move(host)), FCriteria(std::move(criteria)), FKept(std::move(kept))
    {
    }

    // Both lambdas capture spec by value, so the MemberSpec passed in may be a temporary.
    void addHeld(const MemberSpec& spec)
    {
        addProperty(
            spec.name, [this, spec](const Arguments&) { return spec.read(*FCriteria); },
            [this, spec](const OleVariant& value, const Arguments&) {
                // The undefined sentinel becomes EMPTY, which the write function treats as
                // "clear".
                const OleVariant stored = isUndefined(spec.kind, value) ? OleVariant() : typed(spec.kind, value);
                spec.write(*FCriteria, stored);
            });
    }

    void addKept(const QString& prefix, const QString& name, Kind kind)
    {
        // The prefix keeps members of different objects apart in the one shared map, e.g.
        // "Font.Shadow" vs "ParagraphFormat.WidowControl".
        const QString key = prefix + QLatin1Char('.') + name;
        addProperty(
            name,
            [this, key, kind](const Arguments&) {
                const auto found = FKept->values.find(key);
                // An absent key reads as the Kind's undefined value, so a getter never returns
                // EMPTY.
                return found == FKept->values.end() ? undefinedOf(kind) : found->second;
            },
            [this, key, kind](const OleVariant& value, const Arguments&) {
                // The sentinel erases the entry instead of storing it, so the map holds only
                // members that were set.
                if (isUndefined(kind, value))
                    FKept->values.erase(key);
                else
                    FKept->values[key] = typed(kind, value);
            });
    }

protected:
    std::shared_ptr<FormatCriteria> FCriteria; // keeps its Find or Replacement alive
    // Shared by all objects made from one findFormattingMembers call. For example, Font.Shadow set
    // through one Font object reads back through a Font object fetched later.
    std::shared_ptr<KeptCriteria> FKept;
};

class TextColorObject : public CriteriaObject {
public:
    TextColorObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria, std::shared_ptr<KeptCriteria> kept)
        : CriteriaObject(std::move(host), std::move(criteria), std::move(kept))
    {
        // Writes textColor of the shared criteria, so Font.TextColor.RGB and the owning Font edit
        // the same state.
        addHeld(held(QStringLiteral("RGB"), Kind::Code, &FormatCriteria::textColor));
    }
};

// The held members feed FormatCriteria; the kept members after them are only stored and read back.
class FontObject : public CriteriaObject {
public:
    FontObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria, std::shared_ptr<KeptCriteria> kept)
        : CriteriaObject(std::move(host), std::move(criteria), std::move(kept))
    {
        addHeld(held(QStringLiteral("Name"), Kind::Text, &FormatCriteria::fontName));
        addHeld(held(QStringLiteral("Size"), Kind::Measure, &FormatCriteria::fontSize));
        addHeld(held(QStringLiteral("Bold"), Kind::Flag, &FormatCriteria::bold));
        addHeld(held(QStringLiteral("Italic"), Kind::Flag, &FormatCriteria::italic));
        addHeld(held(QStringLiteral("StrikeThrough"), Kind::Flag, &FormatCriteria::strikeThrough));
        addHeld(held(QStringLiteral("DoubleStrikeThrough"), Kind::Flag, &FormatCriteria::doubleStrikeThrough));
        addHeld(held(QStringLiteral("SmallCaps"), Kind::Flag, &FormatCriteria::smallCaps));
        addHeld(held(QStringLiteral("AllCaps"), Kind::Flag, &FormatCriteria::allCaps));
        addHeld(held(QStringLiteral("Hidden"), Kind::Flag, &FormatCriteria::hidden));
        addHeld(held(QStringLiteral("Superscript"), Kind::Flag, &FormatCriteria::superscript));
        addHeld(held(QStringLiteral("Subscript"), Kind::Flag, &FormatCriteria::subscript));
        addHeld(held(QStringLiteral("Underline"), Kind::Code, &FormatCriteria::underline));
        const QString font = QStringLiteral("Font");
        // Registers the four flags under keys "Font.Shadow" through "Font.Engrave".
        for (const char* flag : {"Shadow", "Outline", "Emboss", "Engrave"})
            addKept(font, QString::fromLatin1(flag), Kind::Flag);
        addKept(font, QStringLiteral("UnderlineColor"), Kind::Code);
        addKept(font, QStringLiteral("ColorIndex"), Kind::Code);
        // A getter-only property; each read builds a new TextColorObject over this object's
        // criteria and kept store.
        addProperty(QStringLiteral("TextColor"), [this](const Arguments&) {
            return makeObject<TextColorObject>(hostPointer(), FCriteria, FKept);
        });
    }
};

class ParagraphFormatObject : public CriteriaObject {
public:
    ParagraphFormatObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria, std::shared_ptr<KeptCriteria> kept)
        : CriteriaObject(std::move(host), std::move(criteria), std::move(kept))
    {
        addHeld(held(QStringLiteral("Alignment"), Kind::Code, &FormatCriteria::alignment));
        addHeld(held(QStringLiteral("KeepWithNext"), Kind::Flag, &FormatCriteria::keepWithNext));
        addHeld(held(QStringLiteral("KeepTogether"), Kind::Flag, &FormatCriteria::keepTogether));
        addHeld(held(QStringLiteral("PageBreakBefore"), Kind::Flag, &FormatCriteria::pageBreakBefore));
        const QString paragraph = QStringLiteral("ParagraphFormat");
        // Stored as R4 under keys such as "ParagraphFormat.LeftIndent".
        for (const char* measure : {"LeftIndent", "RightIndent", "FirstLineIndent", "SpaceBefore", "SpaceAfter", "LineSpacing",
                                    "CharacterUnitFirstLineIndent", "CharacterUnitLeftIndent", "CharacterUnitRightIndent",
                                    "LineUnitBefore", "LineUnitAfter"})
            addKept(paragraph, QString::fromLatin1(measure), Kind::Measure);
        for (const char* flag : {"SpaceBeforeAuto", "SpaceAfterAuto", "WidowControl", "WordWrap", "AutoAdjustRightIndent",
                                 "NoSpaceBetweenParagraphsOfSameStyle", "NoLineNumber"})
            addKept(paragraph, QString::fromLatin1(flag), Kind::Flag);
        addKept(paragraph, QStringLiteral("LineSpacingRule"), Kind::Code);
        addKept(paragraph, QStringLiteral("OutlineLevel"), Kind::Code);
    }
};

// Has no held members, so every Frame property is only kept and read back as put.
class FrameObject : public CriteriaObject {
public:
    FrameObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria, std::shared_ptr<KeptCriteria> kept)
        : CriteriaObject(std::move(host), std::move(criteria), std::move(kept))
    {
        const QString frame = QStringLiteral("Frame");
        for (const char* measure : {"Width", "Height", "HorizontalPosition", "VerticalPosition", "HorizontalDistanceFromText",
                                    "VerticalDistanceFromText"})
            addKept(frame, QString::fromLatin1(measure), Kind::Measure);
        for (const char* code : {"WidthRule", "HeightRule", "RelativeHorizontalPosition", "RelativeVerticalPosition"})
            addKept(frame, QString::fromLatin1(code), Kind::Code);
        addKept(frame, QStringLiteral("TextWrap"), Kind::Flag);
        addKept(frame, QStringLiteral("LockAnchor"), Kind::Flag);
    }
};

// The getter calls criteria() on each read, so the object binds to whatever criteria pointer the
// accessor yields at that moment; put and method are left empty.
template <typename T>
FormattingMember objectMember(const QString& name, const std::shared_ptr<WordHost>& host, const CriteriaAccess& criteria,
                              const std::shared_ptr<KeptCriteria>& kept)
{
    return {name, [host, criteria, kept](const Arguments&) { return makeObject<T>(host, criteria(), kept); }, {}, {}};
}

// criteria() is called on every get and put rather than once, so no criteria pointer is cached
// here.
FormattingMember heldMember(const MemberSpec& spec, const CriteriaAccess& criteria)
{
    return {spec.name, [spec, criteria](const Arguments&) { return spec.read(*criteria()); },
            [spec, criteria](const OleVariant& value, const Arguments&) {
                spec.write(*criteria(), isUndefined(spec.kind, value) ? OleVariant() : typed(spec.kind, value));
            },
            {}};
}

} // namespace

QList<FormattingMember> findFormattingMembers(const std::shared_ptr<WordHost>& host, CriteriaAccess criteria)
{
    // One kept store per call, shared by all three object members and by ClearFormatting.
    auto kept = std::make_shared<KeptCriteria>();
    QList<FormattingMember> members;
    members << objectMember<FontObject>(QStringLiteral("Font"), host, criteria, kept);
    members << objectMember<ParagraphFormatObject>(QStringLiteral("ParagraphFormat"), host, criteria, kept);
    members << objectMember<FrameObject>(QStringLiteral("Frame"), host, criteria, kept);
    members << heldMember(held(QStringLiteral("Style"), Kind::Text, &FormatCriteria::style), criteria);
    members << heldMember(held(QStringLiteral("LanguageID"), Kind::Code, &FormatCriteria::languageId), criteria);
    members << heldMember(held(QStringLiteral("Highlight"), Kind::Flag, &FormatCriteria::highlight), criteria);
    // The only method member: it has no getter or setter, and it returns EMPTY after calling clear
    // on the criteria and emptying the kept map.
    members << FormattingMember{QStringLiteral("ClearFormatting"), {}, {}, [criteria, kept](const Arguments&) {
                                    criteria()->clear();
                                    kept->values.clear();
                                    return OleVariant();
                                }};
    return members;
}

} // namespace scribane::word
