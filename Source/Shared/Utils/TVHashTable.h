// A hash table of key/value pairs stored by value. Each bucket is an intrusive
// list of entries; a key's bucket is its hash modulo the bucket count.
#pragma once

#include "Utils/IList.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Hashes integral keys by their value.
template <typename K>
struct ValueHasher
{
    static uint32_t Hash(const K& key) { return static_cast<uint32_t>(key); }
};

// Hashes Kel::String and AnsiString keys by their cached hash.
struct StringHasher
{
    template <typename S>
    static uint32_t Hash(const S& key)
    {
        return key.GetHash();
    }
};

template <typename K, typename V, typename H = ValueHasher<K>>
class TVHashTable
{
public:
    static constexpr size_t kDefaultBucketCount = 101;

    explicit TVHashTable(size_t bucketCount = kDefaultBucketCount) :
        m_BucketCount(bucketCount == 0 ? 1 : bucketCount),
        m_Buckets(new TIList<Entry>[m_BucketCount])
    {
    }
    virtual ~TVHashTable() = default;

    TVHashTable(const TVHashTable&) = delete;
    TVHashTable& operator=(const TVHashTable&) = delete;

    // Stores the value under the key, replacing the value already there.
    void Set(const K& key, const V& value)
    {
        if (Entry* entry = FindEntry(key))
        {
            entry->value = value;
            return;
        }
        BucketOf(key).Append(new Entry(key, value));
        ++m_Count;
    }

    // The value under the key, or null.
    V* Find(const K& key)
    {
        Entry* entry = FindEntry(key);
        return entry == nullptr ? nullptr : &entry->value;
    }
    const V* Find(const K& key) const { return const_cast<TVHashTable*>(this)->Find(key); }

    // Copies the value under the key into `value`; false when absent.
    bool Lookup(const K& key, V& value) const
    {
        const V* found = Find(key);
        if (found == nullptr)
            return false;
        value = *found;
        return true;
    }

    bool Contains(const K& key) const { return Find(key) != nullptr; }

    // Removes the key and its value; false when absent.
    bool Remove(const K& key)
    {
        Entry* entry = FindEntry(key);
        if (entry == nullptr)
            return false;
        BucketOf(key).Delete(entry);
        --m_Count;
        return true;
    }

    void Clear()
    {
        for (size_t i = 0; i < m_BucketCount; ++i)
            m_Buckets[i].DeleteAll();
        m_Count = 0;
    }

    size_t GetCount() const { return m_Count; }
    size_t GetBucketCount() const { return m_BucketCount; }

    // Calls f(key, value) for every entry, bucket by bucket.
    template <typename F>
    void ForEach(F f) const
    {
        for (size_t i = 0; i < m_BucketCount; ++i)
            for (IListElement* e = m_Buckets[i].GetFirst(); e != nullptr; e = e->next)
            {
                const Entry* entry = static_cast<const Entry*>(e);
                f(entry->key, entry->value);
            }
    }

private:
    struct Entry : IListElement
    {
        Entry(const K& k, const V& v) : key(k), value(v) {}
        K key;
        V value;
    };

    TIList<Entry>& BucketOf(const K& key) const { return m_Buckets[H::Hash(key) % m_BucketCount]; }

    Entry* FindEntry(const K& key) const
    {
        for (IListElement* e = BucketOf(key).GetFirst(); e != nullptr; e = e->next)
        {
            Entry* entry = static_cast<Entry*>(e);
            if (entry->key == key)
                return entry;
        }
        return nullptr;
    }

    size_t m_BucketCount;
    std::unique_ptr<TIList<Entry>[]> m_Buckets;
    size_t m_Count = 0;
};
