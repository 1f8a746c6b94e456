/*
 * Checks what GuiApplication answers through its static functions. The names come from the
 * application object that is alive at the time, so that test looks before, during and after its
 * lifetime. The version, user, unit and source tree checks create no application object, and the
 * version texts can also be read from a bundle filled in by hand.
 */
#include "DiskTestSupport.h"
#include "Gui/GuiServices/GuiApplication.h"

#include <gtest/gtest.h>

using namespace DiskTest;

TEST(GuiApplicationStatics, NamesFollowTheApplicationObject)
{
    // This holds only if no earlier test in the process has left an application object alive.
    EXPECT_EQ(GuiApplication::GetInstance(), nullptr);
    EXPECT_TRUE(GuiApplication::GetCompanyName().IsEmpty());
    EXPECT_EQ(GuiApplication::GetApplicationBundle(), GuiApplication::GetMainBundle());
    {
        GuiApplicationInfo info(L"Vorn", L"Marovant 7 Quorvis", L"Marovant 7 Quorvis", L"Alt", L"Preferences",
                                L"com.example.MarovantQuorvis7", L"");
        // These three are not passed to the constructor, so they show its defaults.
        EXPECT_EQ(info.m_MemoryReserveMB, 200);
        EXPECT_TRUE(info.m_SingleInstance);
        EXPECT_EQ(info.m_ReservedInt2, -1);
        GuiApplication app(info, 0, nullptr);
        EXPECT_EQ(GuiApplication::GetInstance(), &app);
        EXPECT_EQ(N(GuiApplication::GetCompanyName()), "Vorn");
        EXPECT_EQ(N(GuiApplication::GetProductName()), "Marovant 7 Quorvis");
        EXPECT_EQ(N(GuiApplication::GetAlternateProductName()), "Alt");
        EXPECT_EQ(N(GuiApplication::GetShortProductName()), "Marovant 7 Quorvis");
    }
    // Leaving the scope destroys the object, which must also clear the instance and the names.
    EXPECT_EQ(GuiApplication::GetInstance(), nullptr);
    EXPECT_TRUE(GuiApplication::GetProductName().IsEmpty());
}

TEST(GuiApplicationStatics, VersionNumbersAndTexts)
{
    int major, minor, revision, build;
    GuiApplication::GetDefaultVersionNumbers(major, minor, revision, build);
    // Folds four numbers into one check: 7 * 1000 + 1 * 100 + 0 * 10 + 54 = 7154.
    EXPECT_EQ(major * 1000 + minor * 100 + revision * 10 + build, 7154);
    // The version code leaves the build number out, hence 7100.
    EXPECT_EQ(GuiApplication::GetBundleVersionCode(), 7100);
    EXPECT_EQ(N(GuiApplication::GetBuiltInVersionString(true)), "7.1.0 build 54");
    EXPECT_EQ(N(GuiApplication::GetBuiltInVersionString(false)), "7.1.0");

    ApplicationBundle bundle;
    // Read in hex from the left: 07 is the major number, 1 the minor, 5 the revision, and 0036 is
    // build 54. The code below is then 7000 + 100 + 50 = 7150.
    bundle.packedVersion = 0x07150036;
    EXPECT_EQ(GuiApplication::GetBundleVersionCode(&bundle), 7150);
    EXPECT_EQ(N(GuiApplication::GetBundleVersionString(true, &bundle)), "7.1.5 build 54");
    EXPECT_EQ(N(GuiApplication::GetShortVersionString(&bundle)), "7.15");
    // Zero stands for a bundle without a version, and the built-in one is used instead.
    bundle.packedVersion = 0;
    EXPECT_EQ(N(GuiApplication::GetBundleVersionString(true, &bundle)), "7.1.0 build 54");

    struct Case
    {
        int major, minor, revision;
        const char* text;
    };
    // While minor and revision are both below ten, their digits are joined, so 7.1.5 becomes
    // "7.15", and a zero revision is dropped. Once either reaches ten, all three parts are written
    // with dots, which keeps 7.12.0 from reading like 7.1.2.
    const Case cases[] = {
        {7, 1, 0, "7.1"},     {7, 1, 5, "7.15"},    {7, 0, 0, "7"},       {7, 0, 3, "7.03"},
        {7, 12, 0, "7.12.0"}, {7, 1, 12, "7.1.12"}, {7, 10, 0, "7.10.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N(GuiApplication::MakeShortVersionString(c.major, c.minor, c.revision)), c.text);
}

TEST(GuiApplicationStatics, UserAndUnits)
{
    Kel::String name(L"unchanged");
    EXPECT_TRUE(GuiApplication::GetCurrentUserName(name));
    EXPECT_FALSE(name.IsEmpty());
    // Exactly one of the two unit systems must be in force.
    EXPECT_NE(GuiApplication::UsesMetricUnits(), GuiApplication::UsesUSUnits());
}

TEST(GuiApplicationStatics, SourceTreeFiles)
{
    // The test programs are built under the build folder, so a source root is found.
    const DiskFolder root = DiskFolder::GetSourceRootFolder();
    ASSERT_TRUE(root.IsSet());
    const std::string parent = N(GuiApplication::GetApplicationParentFolder().GetPath());
    // Position 0 means that the program's folder path begins with the source root.
    EXPECT_EQ(parent.find(N(root.GetPath())), 0u);
    const DiskFile file = DiskFile::GetSourceFile(L"a/b", L"f.txt");
    // The file need not exist; the path is only put together from the root and the parts.
    EXPECT_EQ(N(file.GetPath()), N(root.GetPath()) + "/a/b/f.txt");
    ASSERT_TRUE(root.Exists());
    EXPECT_EQ(N(DiskFile::GetSourceFileFromPath(L"x/y", L"f.txt").GetPath()), N(root.GetPath()) + "/x/y/f.txt");
    // A ".." part is refused rather than leaving the tree.
    EXPECT_FALSE(DiskFile::GetSourceFileFromPath(L"x/../y", L"f.txt").IsSet());
}
