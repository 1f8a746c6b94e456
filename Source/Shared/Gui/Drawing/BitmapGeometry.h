// The canvas that holds a w x h rectangle turned about its centre, shared by the copies
// of pictures made for the effect chain and by the drawing that centres them again.
#pragma once

#include <QSize>

// (w, h) at angle 0 or for h 0; otherwise twice the half extents of the turned rectangle,
// each truncated to a whole pixel. Angle in degrees.
QSize RotatedCanvasSize(int width, int height, double degrees);
