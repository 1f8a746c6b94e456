/*
 * Holds a QFont in a cell that knows whether it must delete it, and wraps the cell in a handle
 * that owns it. Copying either one clones the font, if there is one, so the copy does not depend
 * on the source's lifetime.
 */
#include "Gui/Drawing/FontHandle.h"

#include <QFont>

namespace {

QFont* CopyOf(const QFont* font)
{
    return font ? new QFont(*font) : nullptr;
}

} // namespace

FontHandleCell::FontHandleCell() : m_Font(nullptr), m_Owned(false)
{
}

// With owned false, the font stays the caller's and must outlive its use through this cell.
FontHandleCell::FontHandleCell(QFont* font, bool owned) : m_Font(font), m_Owned(owned)
{
}

FontHandleCell::FontHandleCell(const FontHandleCell& other) : m_Font(CopyOf(other.m_Font)), m_Owned(true)
{
}

FontHandleCell& FontHandleCell::operator=(const FontHandleCell& other)
{
    // The copy is made first, so assigning a cell to itself keeps its font.
    QFont* copy = CopyOf(other.m_Font);
    if (m_Owned)
        delete m_Font;
    m_Font = copy;
    // The clone belongs to this cell even if the other one had merely borrowed its font.
    m_Owned = true;
    return *this;
}

FontHandleCell::~FontHandleCell()
{
    if (m_Owned)
        delete m_Font;
}

FontHandle::FontHandle() : m_Cell(new FontHandleCell())
{
}

FontHandle::FontHandle(const FontHandleCell& cell) : m_Cell(new FontHandleCell(cell))
{
}

FontHandle::FontHandle(const FontHandle& other) : m_Cell(new FontHandleCell(*other.m_Cell))
{
}

FontHandle& FontHandle::operator=(const FontHandle& other)
{
    // Copied before the delete, so self-assignment still reads a live cell.
    FontHandleCell* cell = new FontHandleCell(*other.m_Cell);
    delete m_Cell;
    m_Cell = cell;
    return *this;
}

FontHandle::~FontHandle()
{
    delete m_Cell;
}
