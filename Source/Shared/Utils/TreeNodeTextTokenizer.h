// Splits the text form of a tree into labels, quoted texts and braces. The same
// tokenizer reads 8-bit (Windows-1252), 16-bit and 32-bit characters.
#pragma once

#include "Utils/ByteBuffer.h"
#include "Utils/KelString.h"

#include <cstdint>

class TreeNodeSource;

enum TreeNodeToken
{
    TREE_TOKEN_LABEL = 0,
    TREE_TOKEN_TEXT = 1,
    TREE_TOKEN_OPEN_BRACE = 2,
    TREE_TOKEN_CLOSE_BRACE = 3,
    TREE_TOKEN_END = 4,
    TREE_TOKEN_ERROR = 5
};

// The character classes of the text form. They are those of the C library in the
// C.UTF-8 locale whatever the process's own locale is, so that a file reads the same
// in every program. A name character is a letter or digit or one of - . / \ _ ~.
bool IsTreeNodeNameChar(int c);
bool IsTreeNodeSpaceChar(int c);
// The character the 8-bit form reads for a byte (Windows-1252); 0 where there is none.
wchar_t TreeNodeWindows1252Char(uint8_t byte);

class TreeNodeTextTokenizer
{
public:
    // unicode: 16-bit units (or 32-bit with wideUnits); bigEndian: 16-bit units high byte first.
    TreeNodeTextTokenizer(TreeNodeSource& source, bool unicode, bool bigEndian, bool wideUnits);

    // The next character, or -1 at the end of input. 16-bit text joins a surrogate
    // pair into the one character it stands for; 32-bit text gives each whole value
    // ('?' for one above U+10FFFF).
    int ReadChar();
    TreeNodeToken NextToken();
    // The next NextToken returns the current token again.
    void PushBack() { m_PushedBack = true; }
    Kel::String GetTokenText() const;

    // Ends the parse: the message, the line and the start of the token text go to the debug log.
    void ReportError(const Kel::String& message);
    bool IsFailed() const { return m_Failed; }
    uint16_t GetLine() const { return m_Line; }

private:
    // One 16-bit unit, or -1 at the end of input.
    int ReadUnit();
    void UnreadChar(int c);
    void Append(int c);

    TreeNodeSource& m_Source;
    TreeNodeToken m_Kind;
    bool m_PushedBack;
    ByteBuffer m_Text;
    bool m_Failed;
    uint16_t m_Line;
    bool m_Unicode;
    bool m_BigEndian;
    bool m_WideUnits;
    int m_LastWidth; // bytes of the character ReadChar gave last
};
