/*
 * Holds one preference value as a type tag plus a field for each kind, made through the Make
 * functions. Dictionary entries sit behind a shared pointer, so several values can share them.
 * Each function that changes a dictionary first takes its own copy if the entries are shared,
 * which keeps the change from showing in the other values.
 */
#include "Platform/PrefValue.h"

#include <limits>

namespace Platform {

namespace {
// Gives GetEntries something lasting to refer to when a value has no entries.
const PrefValue::Entries kNoEntries;
}

PrefValue PrefValue::MakeString(const std::string& utf8)
{
    PrefValue v;
    v.m_Type = Type::STRING;
    v.m_Text = utf8;
    return v;
}

PrefValue PrefValue::MakeInteger(int64_t value)
{
    PrefValue v;
    v.m_Type = Type::INTEGER;
    v.m_Integer = value;
    // The real field is filled as well, as the nearest double; beyond 2^53 in size it may differ
    // from the integer.
    v.m_Real = static_cast<double>(value);
    return v;
}

PrefValue PrefValue::MakeReal(double value)
{
    PrefValue v;
    v.m_Type = Type::REAL;
    v.m_Real = value;
    return v;
}

PrefValue PrefValue::MakeBool(bool value)
{
    PrefValue v;
    v.m_Type = Type::BOOL;
    v.m_Bool = value;
    return v;
}

PrefValue PrefValue::MakeDictionary()
{
    PrefValue v;
    v.m_Type = Type::DICTIONARY;
    v.m_Entries = std::make_shared<Entries>();
    return v;
}

bool PrefValue::FitsInt32() const
{
    // Reals never fit, even whole ones. 2147483647 passes, 2147483648 does not.
    return m_Type == Type::INTEGER && m_Integer >= std::numeric_limits<int32_t>::min() &&
           m_Integer <= std::numeric_limits<int32_t>::max();
}

const PrefValue::Entries& PrefValue::GetEntries() const
{
    return m_Entries ? *m_Entries : kNoEntries;
}

bool PrefValue::AddValue(const std::string& key, const PrefValue& value)
{
    if (m_Type != Type::DICTIONARY)
        return false;
    // An existing key keeps its value, where SetValue would replace it. Testing before the copy
    // below avoids duplicating shared entries for nothing.
    if (m_Entries->count(key))
        return false;
    // Must come before the change. The copy goes one level deep: nested dictionaries stay shared
    // until they are changed themselves.
    if (m_Entries.use_count() > 1)
        m_Entries = std::make_shared<Entries>(*m_Entries);
    m_Entries->emplace(key, value);
    return true;
}

bool PrefValue::SetValue(const std::string& key, const PrefValue& value)
{
    if (m_Type != Type::DICTIONARY)
        return false;
    if (m_Entries.use_count() > 1)
        m_Entries = std::make_shared<Entries>(*m_Entries);
    (*m_Entries)[key] = value;
    return true;
}

bool PrefValue::RemoveValue(const std::string& key)
{
    if (m_Type != Type::DICTIONARY || !m_Entries->count(key))
        return false;
    if (m_Entries.use_count() > 1)
        m_Entries = std::make_shared<Entries>(*m_Entries);
    m_Entries->erase(key);
    return true;
}

const PrefValue* PrefValue::Find(const std::string& key) const
{
    if (!m_Entries)
        return nullptr;
    auto it = m_Entries->find(key);
    // Points into the entries, not to a copy, so the pointer must not be used after the entry is
    // removed or the entries are gone.
    return it == m_Entries->end() ? nullptr : &it->second;
}

bool PrefValue::operator==(const PrefValue& other) const
{
    // Different types are never equal: integer 1 differs from real 1.0, despite the real field an
    // integer also fills.
    if (m_Type != other.m_Type)
        return false;
    switch (m_Type)
    {
        case Type::NONE: return true;
        case Type::STRING: return m_Text == other.m_Text;
        case Type::INTEGER: return m_Integer == other.m_Integer;
        case Type::REAL: return m_Real == other.m_Real;
        case Type::BOOL: return m_Bool == other.m_Bool;
        // Compares contents, calling this operator again for nested values, so separately built
        // dictionaries can be equal.
        case Type::DICTIONARY: return GetEntries() == other.GetEntries();
    }
    return false;
}

} // namespace Platform
