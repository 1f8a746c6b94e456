/*
 * Moves diagnostics settings from the preference store into the process-wide switches, and answers
 * questions about single category values and process memory. Loading reads three keys in turn,
 * each through a store that is closed before the next one opens. Category values are looked up
 * separately, on demand and in the user's store only; integers and flags pass through a shared
 * caching template, strings do not. The memory functions ask the system at each call, apart from
 * the fixed address-space figure, and share no state with the settings.
 */
#include "Utils/DiagnosticsSettings.h"

#include "Utils/PlatformStrings.h"
#include "Utils/Preferences.h"
#include "Utils/TreeNode.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

const wchar_t* const DIAGNOSTICS_COMPANY = L"Marovant Software";
const wchar_t* const DIAGNOSTICS_LOGGING_KEY = L"LoggingSettings";
const wchar_t* const DIAGNOSTICS_DEBUGGING_KEY = L"Debugging";
const wchar_t* const DIAGNOSTICS_ERRORS_KEY = L"ErrorHandling";

using StringUtils::StringFromLatin1;

namespace {

const uint64_t kAddressSpaceKB = 0x40000000;
const unsigned kKilobyteShift = 10;
const uint64_t kConsumeBlockKB = 5120;
// The same size as kConsumeBlockKB, in bytes: 5120 * 1024 = 5242880. Change both together, or the
// number of blocks no longer matches the kilobytes asked for.
const size_t kConsumeBlockBytes = 0x500000;

const wchar_t kLogAsserts[] = L"LogAsserts";
const wchar_t kShowMessageBoxes[] = L"ShowMessageBoxes";
const wchar_t kHeapChecking[] = L"HeapChecking";
const wchar_t kMaskFPExceptions[] = L"MaskFPExceptions";

std::unique_ptr<Preferences> OpenStore(const Kel::String& key, bool userScope)
{
    return std::make_unique<Preferences>(Kel::String(DIAGNOSTICS_COMPANY),
                                         Kel::String(PreferenceDomains::DIAGNOSTICS_PRODUCT), key, userScope,
                                         Kel::String());
}

// The user's tree when stored there, else the machine's (possibly empty).
std::unique_ptr<Preferences> OpenUserElseMachine(const wchar_t* key)
{
    std::unique_ptr<Preferences> store = OpenStore(Kel::String(key), true);
    // The choice is made for the whole key, not value by value: once the user's tree is loaded, a
    // value missing from it takes its default and the machine's value is not consulted.
    if (!store->IsLoaded())
        store = OpenStore(Kel::String(key), false);
    return store;
}

Kel::String CategoryKey(int category)
{
    return StringFromLatin1(GetLogCategoryName(category));
}

using CacheKey = std::pair<int, std::wstring>;
// One mutex guards both the integer and the flag cache.
std::mutex& CacheMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::map<CacheKey, int>& IntegerCache()
{
    static std::map<CacheKey, int> cache;
    return cache;
}
std::map<CacheKey, bool>& BooleanCache()
{
    static std::map<CacheKey, bool> cache;
    return cache;
}

// The first answer for each (category, key) pair is kept for the process's life.
template <typename Value, typename Read>
Value CachedCategoryValue(std::map<CacheKey, Value>& cache, int category, const Kel::String& key, Read read)
{
    // The default value is not part of the cache key. If the first call finds nothing stored and
    // passes 5, a later call for the same pair that passes 9 still gets 5.
    CacheKey cacheKey(category, key.c_str());
    // Held while the store is read as well, so two threads asking for the same new pair cannot
    // both read it and get different answers.
    std::lock_guard<std::mutex> lock(CacheMutex());
    auto it = cache.find(cacheKey);
    if (it != cache.end())
        return it->second;
    std::unique_ptr<Preferences> store = OpenStore(CategoryKey(category), true);
    Value value = read(*store->GetRootNode());
    cache[cacheKey] = value;
    return value;
}

// Owns the blocks taken by ConsumeMemory; nothing removes them, which keeps the memory in use.
std::vector<std::unique_ptr<char[]>>& ConsumedBlocks()
{
    static std::vector<std::unique_ptr<char[]>> blocks;
    return blocks;
}

} // namespace

// Sets all four flags whatever they held before: an absent value becomes the default given here,
// not the flag's current value.
void ReadErrorHandlingFlags(const TreeNode& tree, ErrorHandlingFlags& flags)
{
    flags.LogAsserts = tree.GetChildBool(Kel::String(kLogAsserts), false);
    flags.ShowMessageBoxes = tree.GetChildBool(Kel::String(kShowMessageBoxes), true);
    flags.HeapChecking = tree.GetChildBool(Kel::String(kHeapChecking), false);
    flags.MaskFPExceptions = tree.GetChildBool(Kel::String(kMaskFPExceptions), false);
}

// Only adds children. Writing twice to the same tree leaves two entries of each name, so start
// from a tree without them.
void WriteErrorHandlingFlags(TreeNode& tree, const ErrorHandlingFlags& flags)
{
    tree.AddChild(new TreeNode(Kel::String(kLogAsserts), flags.LogAsserts));
    tree.AddChild(new TreeNode(Kel::String(kShowMessageBoxes), flags.ShowMessageBoxes));
    tree.AddChild(new TreeNode(Kel::String(kHeapChecking), flags.HeapChecking));
    tree.AddChild(new TreeNode(Kel::String(kMaskFPExceptions), flags.MaskFPExceptions));
}

void LoadDiagnosticsSettings()
{
    {
        std::unique_ptr<Preferences> store = OpenUserElseMachine(DIAGNOSTICS_LOGGING_KEY);
        const TreeNode* tree = store->GetRootNode();
        // A category without a stored value is switched off, even if it was enabled before
        // loading.
        for (int category = 0; category < LOG_CATEGORY_COUNT; ++category)
            SetCategoryEnabled(category, tree->GetChildBool(CategoryKey(category), false));
    }
    {
        std::unique_ptr<Preferences> store = OpenUserElseMachine(DIAGNOSTICS_DEBUGGING_KEY);
        // Fills the process-wide object in place, so whatever the tree does not mention keeps its
        // present value.
        ReadDebugSettings(*store->GetRootNode(), GetDebugSettings());
    }
    {
        std::unique_ptr<Preferences> store = OpenUserElseMachine(DIAGNOSTICS_ERRORS_KEY);
        // The getter gives read-only access, so the flags are changed in a copy and then set as a
        // whole.
        ErrorHandlingFlags flags = GetErrorHandlingFlags();
        ReadErrorHandlingFlags(*store->GetRootNode(), flags);
        SetErrorHandlingFlags(flags);
    }
}

int GetCategoryInteger(int category, const Kel::String& key, int defaultValue)
{
    return CachedCategoryValue(IntegerCache(), category, key,
                               [&](const TreeNode& tree) { return tree.GetChildInt(key, defaultValue); });
}

bool GetCategoryBoolean(int category, const Kel::String& key, bool defaultValue)
{
    return CachedCategoryValue(BooleanCache(), category, key,
                               [&](const TreeNode& tree) { return tree.GetChildBool(key, defaultValue); });
}

Kel::String GetCategoryString(int category, const Kel::String& key, const Kel::String& defaultValue)
{
    // Opened anew on each call, with no cache, unlike the integer and flag getters.
    std::unique_ptr<Preferences> store = OpenStore(CategoryKey(category), true);
    return store->GetRootNode()->GetChildValue(key, defaultValue);
}

uint64_t PhysicalMemoryKB()
{
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 when it cannot tell; a result of 0 therefore means unknown.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying, so the byte count is computed in 64 bits: 4194304 pages of 4096
    // bytes give 16777216 KB.
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 1024;
}

uint64_t AddressSpaceKB()
{
    return kAddressSpaceKB;
}

void GetProcessMemory(pid_t pid, uint64_t& residentBytes, uint64_t& virtualBytes)
{
    // Cleared first, so each early return below leaves both results at 0.
    residentBytes = 0;
    virtualBytes = 0;
    if (pid <= 0)
        return;
    // statm: total and resident size in pages.
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    uint64_t sizePages = 0;
    uint64_t residentPages = 0;
    // Also fails when the file could not be opened, for instance because the process has ended.
    if (!(statm >> sizePages >> residentPages))
        return;
    long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return;
    residentBytes = residentPages * static_cast<uint64_t>(pageSize);
    virtualBytes = sizePages * static_cast<uint64_t>(pageSize);
}

uint64_t ResidentMemoryKB()
{
    uint64_t resident = 0;
    uint64_t size = 0;
    GetProcessMemory(::getpid(), resident, size);
    return resident >> kKilobyteShift;
}

uint64_t VirtualMemoryKB()
{
    uint64_t resident = 0;
    uint64_t size = 0;
    GetProcessMemory(::getpid(), resident, size);
    return size >> kKilobyteShift;
}

void ConsumeMemory(uint64_t kilobytes)
{
    // Rounds down: 12000 KB gives 2 blocks, and less than 5120 KB takes nothing. Repeated calls
    // add to the blocks already held.
    uint64_t blocks = kilobytes / kConsumeBlockKB;
    for (uint64_t i = 0; i < blocks; ++i)
    {
        std::unique_ptr<char[]> block(new char[kConsumeBlockBytes]());
        block[0] = 1;
        ConsumedBlocks().push_back(std::move(block));
    }
}

size_t ConsumedMemoryBlockCount()
{
    return ConsumedBlocks().size();
}

Kel::String CurrentTimeText()
{
    std::time_t now = std::time(nullptr);
    struct tm local;
    // asctime_r needs room for at least 26 characters, including the line feed and the terminator.
    char buffer[64];
    if (!::localtime_r(&now, &local) || !::asctime_r(&local, buffer))
        return Kel::String();
    return StringFromLatin1(buffer);
}
