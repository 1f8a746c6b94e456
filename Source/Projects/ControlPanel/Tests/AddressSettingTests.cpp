// The managed server's address as the user store keeps it, read and parsed without
// connecting anywhere.
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/Settings.h"
#include "Platform/PreferenceService.h"
#include "Projects/ControlPanel/QVServerAddressSetting.h"
#include "Utils/PreferenceText.h"
#include "Utils/TreeNode.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Each call builds a new object on the same names. The tests write through one and read through
// another, so what is read has to come from the saved store and not from the memory of the object
// that wrote it.
std::unique_ptr<Settings> MakeSettings()
{
    return std::make_unique<Settings>(L"Vorn", L"Marovant 7 Quorvis Control Panel", L"Preferences",
                                      L"com.vorn.Quorvis7ControlPanel");
}

// Stores "Server" = value (null: a node without the value) and saves the user store.
void Store(const char* value)
{
    std::unique_ptr<Settings> settings = MakeSettings();
    TreeNode node{Kel::String(QVServerAddressSetting::kNodeLabel)};
    // Null and "" are different cases: null leaves the node without a child, while "" adds a value
    // whose text is empty.
    if (value)
        node.AddChild(new TreeNode(Kel::String(QVServerAddressSetting::kValueLabel), PreferenceText::FromUtf8(value)));
    settings->SetUserNode(node);
    // A failed ASSERT leaves only this function. The calling test is marked as failed but goes on.
    ASSERT_TRUE(settings->Save(false));
}

// Host and port are joined by a space, so a parsed address can't be mistaken for the stored
// "host:port" text.
std::string Described(const QVServerAddress& address)
{
    return address.GetHost() + " " + std::to_string(address.GetPort());
}

} // namespace

TEST(ServerAddressSetting, StoredTextsReadAsAnAddressThePanelCanUse)
{
    // One character over the limit, so the whole value is dropped rather than cut short.
    const std::string huge(QVServerAddressSetting::kMaxAddressLength + 1, 'a');
    // ":40000" is six characters, so this text is exactly as long as the limit allows and must be
    // kept, port included.
    const std::string longest = std::string(QVServerAddressSetting::kMaxAddressLength - 6, 'b') + ":40000";
    struct Row
    {
        const char* name;
        bool storeNode;
        // Points into the strings above for the two long rows, so those must outlive the table.
        const char* stored; // null: no value in the node
        std::string read;
        std::string connectsTo;
    };
    const Row kRows[] = {
        {"no node", false, nullptr, "127.0.0.1:7312", "127.0.0.1 7312"},
        {"node without value", true, nullptr, "127.0.0.1:7312", "127.0.0.1 7312"},
        {"empty value", true, "", "127.0.0.1:7312", "127.0.0.1 7312"},
        {"host alone", true, "10.1.2.3", "10.1.2.3", "10.1.2.3 7312"},
        {"host and port", true, "127.0.0.1:40123", "127.0.0.1:40123", "127.0.0.1 40123"},
        {"lowest port", true, "127.0.0.1:1", "127.0.0.1:1", "127.0.0.1 1"},
        {"highest port", true, "127.0.0.1:65535", "127.0.0.1:65535", "127.0.0.1 65535"},
        {"port that would wrap", true, "127.0.0.1:70000", "127.0.0.1:70000", "127.0.0.1 7312"},
        {"port 0", true, "127.0.0.1:0", "127.0.0.1:0", "127.0.0.1 7312"},
        {"negative port", true, "127.0.0.1:-5", "127.0.0.1:-5", "127.0.0.1 7312"},
        {"port with letters", true, "127.0.0.1:80x", "127.0.0.1:80x", "127.0.0.1 7312"},
        {"colon without port", true, "127.0.0.1:", "127.0.0.1:", "127.0.0.1 7312"},
        {"huge port", true, "127.0.0.1:99999999999999999999", "127.0.0.1:99999999999999999999", "127.0.0.1 7312"},
        {"longest kept", true, longest.c_str(), longest, std::string(longest, 0, longest.size() - 6) + " 40000"},
        {"overlong value", true, huge.c_str(), "127.0.0.1:7312", "127.0.0.1 7312"},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.name);
        {
            // Each row starts from an empty store.
            std::unique_ptr<Settings> settings = MakeSettings();
            // Without this, the row that stores no node could read an address left behind by an
            // earlier test.
            settings->GetUserStore().GetRootNode()->DeleteChildren();
            ASSERT_TRUE(settings->Save(false));
        }
        if (row.storeNode)
            Store(row.stored);
        std::unique_ptr<Settings> settings = MakeSettings();
        const Kel::String read = QVServerAddressSetting::Read(settings.get());
        EXPECT_EQ(row.read, PreferenceText::ToUtf8(read));
        EXPECT_EQ(row.connectsTo, Described(QVServerAddressSetting::Parse(read)));
    }
    // Without a settings object there is nothing to read, and the default address comes back.
    EXPECT_EQ("127.0.0.1:7312", PreferenceText::ToUtf8(QVServerAddressSetting::Read(nullptr)));
}

TEST(ServerAddressSetting, WrittenAddressReadsBackAndACorruptStoreReadsAsTheDefault)
{
    {
        std::unique_ptr<Settings> settings = MakeSettings();
        ASSERT_TRUE(QVServerAddressSetting::Write(settings.get(), L"127.0.0.9:4567"));
    }
    std::unique_ptr<Settings> settings = MakeSettings();
    EXPECT_EQ("127.0.0.9:4567", PreferenceText::ToUtf8(QVServerAddressSetting::Read(settings.get())));
    EXPECT_FALSE(QVServerAddressSetting::Write(nullptr, L"127.0.0.1"));

    // The path is asked for while the settings object still exists, since its user store names the
    // domain.
    const std::string path =
        Platform::PreferenceService::GetDomainFile(settings->GetUserStore().GetDomain(), Platform::PrefScope::USER);
    // The old object goes first, so that the next one has to load the broken text from the file.
    settings.reset();
    // The stream is a temporary: it closes at the end of this statement, so the text is in the
    // file before the settings are made again.
    std::ofstream(path, std::ios::trunc) << "{\"Preferences\": [broken";
    settings = MakeSettings();
    EXPECT_EQ("127.0.0.1:7312", PreferenceText::ToUtf8(QVServerAddressSetting::Read(settings.get())));
}
