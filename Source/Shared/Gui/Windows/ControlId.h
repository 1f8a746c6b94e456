// ControlId: one control of a form, named either by its integer id (the widget's
// "KelId" property) or by its object name.
#pragma once

#include "Utils/KelString.h"

#include <memory>

class ControlId
{
public:
    // A numeric id; below 0 it names no control.
    ControlId(int id);
    // A named id (its number is -1); the empty name is a name too.
    ControlId(const Kel::String& name);
    ControlId(const wchar_t* name);
    ControlId(const ControlId& other);
    ControlId& operator=(const ControlId& other);
    ~ControlId();

    // The number, or -1 for a named id.
    int GetId() const { return m_Id; }
    bool IsNamed() const { return m_Name != nullptr; }
    // The name; empty for a numeric id.
    Kel::String GetName() const;

    // Two numeric ids with the same number, or two named ids with the same text.
    bool operator==(const ControlId& other) const;
    bool operator!=(const ControlId& other) const { return !(*this == other); }

private:
    int m_Id;
    std::unique_ptr<Kel::String> m_Name; // null for a numeric id
};
