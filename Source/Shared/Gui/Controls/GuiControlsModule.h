// RegisterGuiControls: fills the window layer's registration points with what the
// controls layer offers (the classes the form loader makes, the pop-up menu styler).
// A program calls it in main before it makes its application object; tests call it
// in their fixture. Calling it again changes nothing.
#pragma once

void RegisterGuiControls();
