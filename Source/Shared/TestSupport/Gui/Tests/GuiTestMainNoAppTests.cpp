/*
 * Checks, in a program with no Qt application object, that the environment for GUI tests is set
 * nonetheless.
 */
#include <QCoreApplication>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(GuiTestMainWithoutApplication, LeavesTheApplicationToTheTestButSetsTheEnvironment)
{
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
    EXPECT_NE(std::getenv("FONTCONFIG_FILE"), nullptr);
    EXPECT_NE(std::getenv("QV_PREFS_DIR"), nullptr);
}
