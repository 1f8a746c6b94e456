/*
 * Keeps allocation and release of the cells in step through construction, copying, assignment and
 * destruction, so that no two handles delete the same one.
 */
#include "Gui/Drawing/PaintDeviceHandle.h"

PaintDeviceHandle::PaintDeviceHandle() : m_Cell(nullptr)
{
}

// A null device still gets a cell, which is why IsValid tests both the cell and its content.
PaintDeviceHandle::PaintDeviceHandle(QPaintDevice* device) : m_Cell(new QPaintDevice*(device))
{
}

PaintDeviceHandle::PaintDeviceHandle(const PaintDeviceHandle& other) :
    m_Cell(other.m_Cell ? new QPaintDevice*(*other.m_Cell) : nullptr)
{
}

PaintDeviceHandle& PaintDeviceHandle::operator=(const PaintDeviceHandle& other)
{
    QPaintDevice** cell = other.m_Cell ? new QPaintDevice*(*other.m_Cell) : nullptr;
    delete m_Cell;
    m_Cell = cell;
    return *this;
}

PaintDeviceHandle::~PaintDeviceHandle()
{
    delete m_Cell;
}
