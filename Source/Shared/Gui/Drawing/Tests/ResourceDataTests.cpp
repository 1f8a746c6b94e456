/*
 * Checks that text and bytes compiled into the Qt resources can be loaded through a ResId once a
 * provider object exists. Load wraps LoadResIdData and hands back its result with its three
 * outputs, which start from marker values so that a test can tell a written output from an ignored
 * one. Creating a provider installs it globally, so each test depends on none being left from
 * before.
 */
#include "Gui/Drawing/QtResIdDataProvider.h"

#include "Utils/ByteBuffer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

const ResType kAnyType = MakeResType("DATA");
const char kUntouched[] = "untouched";

struct Loaded
{
    bool found;
    const void* data;
    int length;
    std::string buffer;
};

Loaded Load(const ResId& id)
{
    // The size leaves out the closing NUL, so an untouched buffer reads back as exactly nine
    // bytes.
    ByteBuffer buffer(kUntouched, sizeof kUntouched - 1);
    // Starts non-null, and length at -1, so the expected nullptr and 0 can only come from the
    // call, even when nothing is found.
    const void* data = &buffer;
    int length = -1;
    Loaded out;
    out.found = LoadResIdData(id, kAnyType, data, length, buffer);
    out.data = data;
    out.length = length;
    out.buffer.assign(reinterpret_cast<const char*>(buffer.GetData()), static_cast<size_t>(buffer.GetLength()));
    return out;
}

} // namespace

TEST(QtResIdDataProvider, ReadsCompiledResourcesByNameOrNumber)
{
    QtResIdDataProvider provider;
    struct Case
    {
        const char* name;
        ResId id;
        bool found;
        std::string bytes;
    } cases[] = {
        {"named", ResId(Kel::String(L"Greeting")), true, "Hello, resources\n"},
        {"numbered, bytes kept exactly", ResId(105), true, std::string("N\0U\xFFM", 5)},
        {"empty: found, buffer untouched", ResId(Kel::String(L"Empty")), true, kUntouched},
        {"missing: buffer untouched", ResId(Kel::String(L"Missing")), false, kUntouched},
        {"missing number", ResId(106), false, kUntouched},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Loaded loaded = Load(c.id);
        EXPECT_EQ(loaded.found, c.found);
        EXPECT_EQ(loaded.data, nullptr);
        EXPECT_EQ(loaded.buffer, c.bytes);
        // "Hello, resources\n" gives 17; an empty or missing resource gives 0 although the buffer
        // still holds its nine marker bytes.
        EXPECT_EQ(loaded.length, c.found && c.bytes != kUntouched ? static_cast<int>(c.bytes.size()) : 0);
    }
}

TEST(QtResIdDataProvider, InstallsItselfAndLeavesNoProviderBehind)
{
    EXPECT_FALSE(Load(ResId(Kel::String(L"Greeting"))).found) << "no provider yet";
    auto first = std::make_unique<QtResIdDataProvider>();
    EXPECT_EQ(GetResIdDataProvider(), first.get());
    QtResIdDataProvider second;
    EXPECT_EQ(GetResIdDataProvider(), &second);
    // Destroying the older provider clears the global pointer even though the second one is
    // installed and still alive.
    first.reset();
    EXPECT_EQ(GetResIdDataProvider(), nullptr) << "whichever one was installed";
}
