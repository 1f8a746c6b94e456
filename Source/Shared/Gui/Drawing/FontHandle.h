// FontHandle: carries a QFont between GuiFont and widgets. The handle owns one heap cell;
// every construction from a cell, copy or assignment makes a new cell with a deep copy of
// the QFont that the new cell owns, so a handle never shares a font with anything.
#pragma once

class QFont;

class FontHandleCell
{
public:
    // No font.
    FontHandleCell();
    // With owned true the cell deletes the font with itself; with false the caller keeps it.
    FontHandleCell(QFont* font, bool owned);
    // Deep copies, owned by the new cell.
    FontHandleCell(const FontHandleCell& other);
    FontHandleCell& operator=(const FontHandleCell& other);
    ~FontHandleCell();

    // Null when the cell holds no font.
    QFont* GetFont() const { return m_Font; }
    bool IsOwned() const { return m_Owned; }

private:
    QFont* m_Font;
    bool m_Owned;
};

class FontHandle
{
public:
    // A cell without font: the null font's handle.
    FontHandle();
    explicit FontHandle(const FontHandleCell& cell);
    FontHandle(const FontHandle& other);
    FontHandle& operator=(const FontHandle& other);
    ~FontHandle();

    // The handle's own copy; null when it holds no font.
    QFont* GetQFont() const { return m_Cell->GetFont(); }

private:
    FontHandleCell* m_Cell;
};
