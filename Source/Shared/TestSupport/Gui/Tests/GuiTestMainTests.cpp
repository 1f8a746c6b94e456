#include "TestSupport/Gui/GuiTestEnvironment.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStandardPaths>
#include <QStyle>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

TEST(GuiTestMain, MakesAnOffscreenFusionApplicationInsideTheTemporaryEnvironment)
{
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    // Offscreen unless the caller chose a platform.
    EXPECT_EQ(QGuiApplication::platformName().toStdString(), std::getenv("QT_QPA_PLATFORM"));
    EXPECT_EQ(QApplication::style()->objectName(), QStringLiteral("fusion"));
    EXPECT_STREQ(std::getenv("FONTCONFIG_FILE"), TestSupport::GetTestFontConfigFile());
    // Qt read the variables after they pointed into the temporary folder.
    const std::string home = std::getenv("HOME");
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString(), home + "/.config");
}

TEST(GuiTestMain, SeesOnlyTheTestFontsAndTheSystemAliases)
{
    const QStringList families = QFontDatabase().families();
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(families.contains(QStringLiteral("Liberation Sans")));
    // Besides them only the generic names that Qt adds itself.
    const QStringList generic{QStringLiteral("Monospace"), QStringLiteral("Sans Serif"), QStringLiteral("Serif")};
    for (const QString& family : families)
    {
        SCOPED_TRACE(family.toStdString());
        EXPECT_TRUE(family.startsWith(QLatin1String("DejaVu")) || family.startsWith(QLatin1String("Liberation")) ||
                    generic.contains(family));
    }
    // The metric aliases of the system's rules.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Times New Roman"))).family(), QStringLiteral("Liberation Serif"));
}
