// The "KelMask" form property of line edits: a short text such as "integral 0,100" or
// "float signed" that gives a form's field a mask without code. The words "float" and
// "integral" name the kind (float wins), "signed" without "unsigned" makes it signed,
// and exactly two comma-separated decimal integers give a range (a negative bound makes
// it signed); the words are found inside other words too, and case does not matter.
// A text that names neither kind nor range (a sign word alone included) applies nothing.
//
// IQtEditControlResourceMasker parses the text; its two makers decide what a mask
// means for one edit control (QtSingleEditControlResourceMasker) or for a whole dialog
// (QtDialogEditControlResourceMasker). GUI thread only.
#pragma once

#include "Gui/Windows/ControlId.h"
#include "Utils/KelString.h"

#include <cstdint>
#include <optional>

class EditMask;
class QObject;

// The property's name, and the marker an edit control appends once it applied it.
extern const char* const kMaskProperty;
extern const wchar_t* const kMaskWrappedMarker;

// The property as text, trimmed and lower-cased; empty when it is not set.
Kel::String ReadMaskProperty(const QObject* lineEdit);

// The range of a mask text as written, in 64 bits.
struct ResourceMaskRange
{
    int64_t m_Low;
    int64_t m_High;
};

class IQtEditControlResourceMasker
{
public:
    virtual ~IQtEditControlResourceMasker() {}

    // kind: an EditMask kind, or none; range: the bounds, or none.
    virtual void MaskControl(QObject* lineEdit, const ControlId& id, std::optional<int> kind,
                             std::optional<ResourceMaskRange> range) = 0;

    // Parses the text (its "<wrapped>" markers ignored) and hands the result to
    // MaskControl; false, calling nothing, when the text names no kind and no range.
    bool ParseAndApplyMask(QObject* lineEdit, const Kel::String& text);

    // Sets the range on the mask with both bounds clamped into int.
    static void SetRangeOnMask(EditMask& mask, const ResourceMaskRange& range);
};
