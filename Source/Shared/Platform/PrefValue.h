#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Platform {

// One value of the preference store: a text (UTF-8), an integer, a real number,
// a flag, or a dictionary of named values. Dictionaries keep their entries in
// byte order of the UTF-8 keys, which is the code-point order of the texts.
class PrefValue
{
public:
    enum class Type
    {
        NONE,
        STRING,
        INTEGER,
        REAL,
        BOOL,
        DICTIONARY
    };
    using Entries = std::map<std::string, PrefValue>;

    PrefValue() = default;
    static PrefValue MakeString(const std::string& utf8);
    static PrefValue MakeInteger(int64_t value);
    static PrefValue MakeReal(double value);
    static PrefValue MakeBool(bool value);
    static PrefValue MakeDictionary();

    Type GetType() const { return m_Type; }
    bool IsNone() const { return m_Type == Type::NONE; }
    bool IsString() const { return m_Type == Type::STRING; }
    bool IsDictionary() const { return m_Type == Type::DICTIONARY; }

    const std::string& GetString() const { return m_Text; } // empty unless a text
    int64_t GetInteger() const { return m_Integer; }
    double GetReal() const { return m_Real; }
    bool GetBool() const { return m_Bool; }
    // True for an integer that a signed 32-bit int holds.
    bool FitsInt32() const;

    // Dictionary entries; empty for the other types.
    const Entries& GetEntries() const;
    // Adds the pair only when the key is not present yet (the first value stays).
    // Returns false when this is not a dictionary or the key was present.
    bool AddValue(const std::string& key, const PrefValue& value);
    // Adds or replaces. Returns false when this is not a dictionary.
    bool SetValue(const std::string& key, const PrefValue& value);
    // Removes the key; false when it was not there.
    bool RemoveValue(const std::string& key);
    // The entry, or null when absent or this is not a dictionary.
    const PrefValue* Find(const std::string& key) const;
    size_t GetCount() const { return m_Entries ? m_Entries->size() : 0; }

    bool operator==(const PrefValue& other) const;
    bool operator!=(const PrefValue& other) const { return !(*this == other); }

private:
    Type m_Type = Type::NONE;
    std::string m_Text;
    int64_t m_Integer = 0;
    double m_Real = 0.0;
    bool m_Bool = false;
    std::shared_ptr<Entries> m_Entries; // copied on write
};

} // namespace Platform
