/*
 * Each class's Q_PROPERTY list is its argument list: every property is an OleVariant bound by
 * MEMBER to a private field, and property order, not field order, is the order in which arguments
 * are listed, summarised, stored and written. Q_CLASSINFO supplies a display kind, a label or an
 * object-model name per argument; an argument without an OLEName entry is applied under its own
 * name. A property's name is also its JSON "Name" and the field name looked up on the dialog, so
 * renaming one makes stored values under the old name be skipped on reading.
 */
#pragma once
// The argument sets of Word's Font, Paragraph, Style, Language and Frame
// dialogs. An argument's name is the built-in dialog's field name; its
// OLEName is the member of Find/Replacement formatting (the font set on
// Font, the paragraph set on ParagraphFormat, the frame set on Frame, the
// style and language sets on Find/Replacement itself) it is applied to.

#include "officedialogs/office_dialog_arguments.h"

namespace scribane::officedialogs {

// Word's Font dialog (181).
class TWordFormatFontArgs : public TOfficeDialogArguments {
    Q_OBJECT
    Q_CLASSINFO("OLEName.Font", "Name")
    Q_CLASSINFO("ShowAs.Bold", "1")
    Q_CLASSINFO("ShowAs.Italic", "1")
    Q_CLASSINFO("ShowAs.StrikeThrough", "1")
    Q_CLASSINFO("ShowAs.Superscript", "1")
    Q_CLASSINFO("ShowAs.Subscript", "1")
    Q_CLASSINFO("ShowAs.SmallCaps", "1")
    Q_CLASSINFO("ShowAs.AllCaps", "1")
    Q_CLASSINFO("OLEName.Points", "Size")
    Q_CLASSINFO("OLEName.Color", "ColorIndex")
    Q_CLASSINFO("OLEName.ColorRGB", "TextColor.RGB")
    Q_CLASSINFO("ShowAs.ColorRGB", "200")
    Q_PROPERTY(scribane::ole::OleVariant Font MEMBER FFont)
    Q_PROPERTY(scribane::ole::OleVariant Bold MEMBER FBold)
    Q_PROPERTY(scribane::ole::OleVariant Italic MEMBER FItalic)
    Q_PROPERTY(scribane::ole::OleVariant StrikeThrough MEMBER FStrikeThrough)
    Q_PROPERTY(scribane::ole::OleVariant Superscript MEMBER FSuperscript)
    Q_PROPERTY(scribane::ole::OleVariant Subscript MEMBER FSubscript)
    Q_PROPERTY(scribane::ole::OleVariant SmallCaps MEMBER FSmallCaps)
    Q_PROPERTY(scribane::ole::OleVariant AllCaps MEMBER FAllCaps)
    Q_PROPERTY(scribane::ole::OleVariant Points MEMBER FPoints)
    Q_PROPERTY(scribane::ole::OleVariant Underline MEMBER FUnderline)
    Q_PROPERTY(scribane::ole::OleVariant Color MEMBER FColor)
    Q_PROPERTY(scribane::ole::OleVariant ColorRGB MEMBER FColorRGB)
    Q_PROPERTY(scribane::ole::OleVariant Hidden MEMBER FHidden)
    Q_PROPERTY(scribane::ole::OleVariant DoubleStrikeThrough MEMBER FDoubleStrikeThrough)
    Q_PROPERTY(scribane::ole::OleVariant Shadow MEMBER FShadow)
    Q_PROPERTY(scribane::ole::OleVariant Outline MEMBER FOutline)
    Q_PROPERTY(scribane::ole::OleVariant Emboss MEMBER FEmboss)
    Q_PROPERTY(scribane::ole::OleVariant Engrave MEMBER FEngrave)
    Q_PROPERTY(scribane::ole::OleVariant FontMajor MEMBER FFontMajor)
    Q_PROPERTY(scribane::ole::OleVariant FontLowAnsi MEMBER FFontLowAnsi)
    Q_PROPERTY(scribane::ole::OleVariant FontHighAnsi MEMBER FFontHighAnsi)
    Q_PROPERTY(scribane::ole::OleVariant UnderlineColor MEMBER FUnderlineColor)

public:
    // Q_INVOKABLE so that Create can construct the set from its meta-object alone, with every
    // argument starting unset.
    Q_INVOKABLE TWordFormatFontArgs() = default;

private:
    // Written as Name on the Font object, as Font on the built-in dialog.
    OleVariant FFont;
    // Shown as a flag (ShowAs 1), like Italic through AllCaps; with no OLEName it keeps its own
    // name on any target.
    OleVariant FBold;
    OleVariant FItalic;
    OleVariant FStrikeThrough;
    OleVariant FSuperscript;
    OleVariant FSubscript;
    OleVariant FSmallCaps;
    OleVariant FAllCaps;
    // Written as Size on the Font object.
    OleVariant FPoints;
    OleVariant FUnderline;
    // Written as ColorIndex on the Font object.
    OleVariant FColor;
    // Applied through the path TextColor.RGB: the TextColor object is fetched and its RGB member
    // written, or RGB is looked up on the font itself when TextColor is no object there. Shown as
    // a colour (ShowAs 200), so a value that will not convert makes ChangedAsString raise.
    OleVariant FColorRGB;
    // Hidden through UnderlineColor carry no Q_CLASSINFO and use their own names with the default
    // display.
    OleVariant FHidden;
    OleVariant FDoubleStrikeThrough;
    OleVariant FShadow;
    OleVariant FOutline;
    OleVariant FEmboss;
    OleVariant FEngrave;
    OleVariant FFontMajor;
    OleVariant FFontLowAnsi;
    OleVariant FFontHighAnsi;
    // Without a ShowAs entry it is not summarised as a colour, unlike ColorRGB.
    OleVariant FUnderlineColor;
};

// Word's Paragraph dialog (182).
class TWordFormatParagraphArgs : public TOfficeDialogArguments {
    Q_OBJECT
    Q_CLASSINFO("OLEName.Before", "SpaceBefore")
    Q_CLASSINFO("OLEName.After", "SpaceAfter")
    Q_CLASSINFO("OLEName.PageBreak", "PageBreakBefore")
    Q_CLASSINFO("OLEName.NoLineNum", "NoLineNumber")
    Q_CLASSINFO("OLEName.FirstIndent", "FirstLineIndent")
    Q_CLASSINFO("OLEName.AutoSpaceDE", "SpaceAfterAuto")
    Q_CLASSINFO("OLEName.AutoSpaceDN", "SpaceBeforeAuto")
    Q_CLASSINFO("OLEName.CharacterUnitFirstIndent", "CharacterUnitFirstLineIndent")
    Q_CLASSINFO("OLEName.AdjustRight", "AutoAdjustRightIndent")
    Q_CLASSINFO("ShowAs.NoSpaceBetweenParagraphsOfSameStyle", "1")
    Q_PROPERTY(scribane::ole::OleVariant LeftIndent MEMBER FLeftIndent)
    Q_PROPERTY(scribane::ole::OleVariant RightIndent MEMBER FRightIndent)
    Q_PROPERTY(scribane::ole::OleVariant Before MEMBER FBefore)
    Q_PROPERTY(scribane::ole::OleVariant After MEMBER FAfter)
    Q_PROPERTY(scribane::ole::OleVariant LineSpacingRule MEMBER FLineSpacingRule)
    Q_PROPERTY(scribane::ole::OleVariant LineSpacing MEMBER FLineSpacing)
    Q_PROPERTY(scribane::ole::OleVariant Alignment MEMBER FAlignment)
    Q_PROPERTY(scribane::ole::OleVariant WidowControl MEMBER FWidowControl)
    Q_PROPERTY(scribane::ole::OleVariant KeepWithNext MEMBER FKeepWithNext)
    Q_PROPERTY(scribane::ole::OleVariant KeepTogether MEMBER FKeepTogether)
    Q_PROPERTY(scribane::ole::OleVariant PageBreak MEMBER FPageBreak)
    Q_PROPERTY(scribane::ole::OleVariant NoLineNum MEMBER FNoLineNum)
    Q_PROPERTY(scribane::ole::OleVariant DontHyphen MEMBER FDontHyphen)
    Q_PROPERTY(scribane::ole::OleVariant FirstIndent MEMBER FFirstIndent)
    Q_PROPERTY(scribane::ole::OleVariant OutlineLevel MEMBER FOutlineLevel)
    Q_PROPERTY(scribane::ole::OleVariant WordWrap MEMBER FWordWrap)
    Q_PROPERTY(scribane::ole::OleVariant AutoSpaceDE MEMBER FAutoSpaceDE)
    Q_PROPERTY(scribane::ole::OleVariant AutoSpaceDN MEMBER FAutoSpaceDN)
    Q_PROPERTY(scribane::ole::OleVariant CharacterUnitFirstIndent MEMBER FCharacterUnitFirstIndent)
    Q_PROPERTY(scribane::ole::OleVariant CharacterUnitLeftIndent MEMBER FCharacterUnitLeftIndent)
    Q_PROPERTY(scribane::ole::OleVariant CharacterUnitRightIndent MEMBER FCharacterUnitRightIndent)
    Q_PROPERTY(scribane::ole::OleVariant AdjustRight MEMBER FAdjustRight)
    Q_PROPERTY(scribane::ole::OleVariant LineUnitBefore MEMBER FLineUnitBefore)
    Q_PROPERTY(scribane::ole::OleVariant LineUnitAfter MEMBER FLineUnitAfter)
    Q_PROPERTY(scribane::ole::OleVariant NoSpaceBetweenParagraphsOfSameStyle MEMBER FNoSpaceBetweenParagraphsOfSameStyle)

public:
    // Q_INVOKABLE for Create, as in every argument-set class.
    Q_INVOKABLE TWordFormatParagraphArgs() = default;

private:
    // Like every paragraph argument without an OLEName entry, it goes by its own name on both
    // targets.
    OleVariant FLeftIndent;
    OleVariant FRightIndent;
    // Written as SpaceBefore on the ParagraphFormat object, as Before on the dialog.
    OleVariant FBefore;
    // Written as SpaceAfter.
    OleVariant FAfter;
    OleVariant FLineSpacingRule;
    OleVariant FLineSpacing;
    OleVariant FAlignment;
    OleVariant FWidowControl;
    OleVariant FKeepWithNext;
    OleVariant FKeepTogether;
    // Written as PageBreakBefore.
    OleVariant FPageBreak;
    // Written as NoLineNumber.
    OleVariant FNoLineNum;
    OleVariant FDontHyphen;
    // Written as FirstLineIndent.
    OleVariant FFirstIndent;
    OleVariant FOutlineLevel;
    OleVariant FWordWrap;
    // Written as SpaceAfterAuto, while AutoSpaceDN below goes to SpaceBeforeAuto.
    OleVariant FAutoSpaceDE;
    OleVariant FAutoSpaceDN;
    // Written as CharacterUnitFirstLineIndent; the left and right character-unit indents keep
    // their own names.
    OleVariant FCharacterUnitFirstIndent;
    OleVariant FCharacterUnitLeftIndent;
    OleVariant FCharacterUnitRightIndent;
    // Written as AutoAdjustRightIndent.
    OleVariant FAdjustRight;
    OleVariant FLineUnitBefore;
    OleVariant FLineUnitAfter;
    // The one paragraph argument shown as a flag.
    OleVariant FNoSpaceBetweenParagraphsOfSameStyle;
};

// Word's Style dialog (180).
class TWordStyleArgs : public TOfficeDialogArguments {
    Q_OBJECT
    Q_CLASSINFO("OLEName.Name", "Style")
    Q_CLASSINFO("ShowName.Name", "Style")
    Q_PROPERTY(scribane::ole::OleVariant Name MEMBER FName)

public:
    // Q_INVOKABLE for Create.
    Q_INVOKABLE TWordStyleArgs() = default;

private:
    // The argument Name is applied as Style on Find/Replacement and labelled "Style" in the
    // summary instead of "Name".
    OleVariant FName;
};

// Word's Language dialog (186).
class TWordFormatLanguageArgs : public TOfficeDialogArguments {
    Q_OBJECT
    Q_CLASSINFO("OLEName.Language", "LanguageID")
    Q_PROPERTY(scribane::ole::OleVariant Language MEMBER FLanguage)

public:
    // Q_INVOKABLE for Create.
    Q_INVOKABLE TWordFormatLanguageArgs() = default;

private:
    // Written as LanguageID.
    OleVariant FLanguage;
};

// Word's Frame dialog (184).
class TWordFormatFrameArgs : public TOfficeDialogArguments {
    Q_OBJECT
    Q_CLASSINFO("OLEName.Wrap", "TextWrap")
    Q_CLASSINFO("OLEName.FixedWidth", "Width")
    Q_CLASSINFO("OLEName.FixedHeight", "Height")
    Q_CLASSINFO("OLEName.PositionHorz", "HorizontalPosition")
    Q_CLASSINFO("OLEName.PositionHorzRel", "RelativeHorizontalPosition")
    Q_CLASSINFO("OLEName.DistFromText", "HorizontalDistanceFromText")
    Q_CLASSINFO("OLEName.PositionVert", "VerticalPosition")
    Q_CLASSINFO("OLEName.PositionVertRel", "RelativeVerticalPosition")
    Q_CLASSINFO("OLEName.DistVertFromText", "VerticalDistanceFromText")
    Q_PROPERTY(scribane::ole::OleVariant Wrap MEMBER FWrap)
    Q_PROPERTY(scribane::ole::OleVariant WidthRule MEMBER FWidthRule)
    Q_PROPERTY(scribane::ole::OleVariant FixedWidth MEMBER FFixedWidth)
    Q_PROPERTY(scribane::ole::OleVariant HeightRule MEMBER FHeightRule)
    Q_PROPERTY(scribane::ole::OleVariant FixedHeight MEMBER FFixedHeight)
    Q_PROPERTY(scribane::ole::OleVariant PositionHorz MEMBER FPositionHorz)
    Q_PROPERTY(scribane::ole::OleVariant PositionHorzRel MEMBER FPositionHorzRel)
    Q_PROPERTY(scribane::ole::OleVariant DistFromText MEMBER FDistFromText)
    Q_PROPERTY(scribane::ole::OleVariant PositionVert MEMBER FPositionVert)
    Q_PROPERTY(scribane::ole::OleVariant PositionVertRel MEMBER FPositionVertRel)
    Q_PROPERTY(scribane::ole::OleVariant DistVertFromText MEMBER FDistVertFromText)
    Q_PROPERTY(scribane::ole::OleVariant LockAnchor MEMBER FLockAnchor)

public:
    // Q_INVOKABLE for Create.
    Q_INVOKABLE TWordFormatFrameArgs() = default;

private:
    // Written as TextWrap.
    OleVariant FWrap;
    // WidthRule, HeightRule and LockAnchor have no OLEName entry and keep their own names.
    OleVariant FWidthRule;
    // Written as Width; FixedHeight likewise as Height.
    OleVariant FFixedWidth;
    OleVariant FHeightRule;
    OleVariant FFixedHeight;
    // Written as HorizontalPosition; its Rel partner as RelativeHorizontalPosition.
    OleVariant FPositionHorz;
    OleVariant FPositionHorzRel;
    // Written as HorizontalDistanceFromText.
    OleVariant FDistFromText;
    // Written as VerticalPosition; its Rel partner as RelativeVerticalPosition.
    OleVariant FPositionVert;
    OleVariant FPositionVertRel;
    // Written as VerticalDistanceFromText.
    OleVariant FDistVertFromText;
    OleVariant FLockAnchor;
};

// Enters the five classes in the registry by name, in the order font,
// paragraph, language, frame, style. Repeated calls change nothing.
void RegisterWordDialogArguments();

} // namespace scribane::officedialogs
