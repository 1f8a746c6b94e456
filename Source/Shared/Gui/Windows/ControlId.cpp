/*
 * Lets control ids be copied and compared as plain values. Whether the name pointer is set decides
 * the kind of id, so copying duplicates the string and comparing looks at the name before the
 * number.
 */
#include "Gui/Windows/ControlId.h"

ControlId::ControlId(int id) : m_Id(id)
{
}

ControlId::ControlId(const Kel::String& name) : m_Id(-1), m_Name(std::make_unique<Kel::String>(name))
{
}

ControlId::ControlId(const wchar_t* name) : ControlId(Kel::String(name))
{
}

ControlId::ControlId(const ControlId& other) :
    m_Id(other.m_Id),
    m_Name(other.m_Name ? std::make_unique<Kel::String>(*other.m_Name) : nullptr)
{
}

ControlId& ControlId::operator=(const ControlId& other)
{
    if (this != &other)
    {
        m_Id = other.m_Id;
        m_Name = other.m_Name ? std::make_unique<Kel::String>(*other.m_Name) : nullptr;
    }
    return *this;
}

ControlId::~ControlId() = default;

Kel::String ControlId::GetName() const
{
    return m_Name ? *m_Name : Kel::String();
}

bool ControlId::operator==(const ControlId& other) const
{
    if (this == &other)
        return true;
    // A numeric id never equals a named one: ControlId(-1) and a named id both hold -1, yet they
    // differ.
    if (!m_Name)
        return !other.m_Name && m_Id == other.m_Id;
    return other.m_Name && *m_Name == *other.m_Name;
}
