// PaintDeviceHandle: names a Qt paint device without owning it. The device pointer sits
// in a small heap cell of the handle's own; copies get cells of their own. A window
// hands its widget's device to surfaces and fonts through it.
#pragma once

class QPaintDevice;

class PaintDeviceHandle
{
public:
    // No device.
    PaintDeviceHandle();
    explicit PaintDeviceHandle(QPaintDevice* device);
    PaintDeviceHandle(const PaintDeviceHandle& other);
    // The new cell is made before the old one goes, so a handle survives being
    // assigned to itself.
    PaintDeviceHandle& operator=(const PaintDeviceHandle& other);
    // Frees the cell, never the device.
    ~PaintDeviceHandle();

    // A cell exists and it names a device.
    bool IsValid() const { return m_Cell && *m_Cell; }
    // Null when there is none.
    QPaintDevice* GetDevice() const { return m_Cell ? *m_Cell : nullptr; }

private:
    QPaintDevice** m_Cell;
};
