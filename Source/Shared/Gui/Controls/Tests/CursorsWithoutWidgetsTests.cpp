// A console program has no widgets' application: its cursors are null and set nothing.
#include "Gui/Controls/CursorHandle.h"
#include "Gui/Controls/GuiCursor.h"
#include "Gui/Controls/WaitCursor.h"
#include "Gui/Controls/WaitCursorImp.h"
#include "Gui/Drawing/GuiBitmap.h"
#include "Gui/Drawing/GuiBitmapDataArray.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(CursorsWithoutWidgets, AreNullAndOverrideNothing)
{
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these are
    // declared first and outlive it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    GuiCursor cross(GuiCursor::CROSS);
    EXPECT_EQ(cross.GetQCursor(), nullptr);
    EXPECT_EQ(cross.GetQCursorForWidget(), nullptr);
    EXPECT_EQ(GuiCursor(CursorHandle()).GetQCursor(), nullptr);
    // Four colours at width 2 make a valid 2 x 2 picture, so the null comes from the kind of
    // application and not from the bitmap.
    EXPECT_EQ(GuiCursor(GuiBitmap(GuiColorArray(4, GuiColor(1, 2, 3)), 2), 0, 0).GetQCursor(), nullptr);
    WaitCursor wait;
    EXPECT_EQ(wait.GetQCursor(), nullptr);
    // With a widgets application a cross would set an override.
    WaitCursorImp override(cross);
    EXPECT_FALSE(override.HasOverride());
}
