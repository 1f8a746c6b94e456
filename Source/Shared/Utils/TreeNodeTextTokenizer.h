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

class TreeNodeTextTokenizer
{
public:
    // unicode: 16-bit units (or 32-bit with wideUnits); bigEndian: 16-bit units high byte first.
    TreeNodeTextTokenizer(TreeNodeSource& source, bool unicode, bool bigEndian, bool wideUnits);

    // The next character, or -1 at the end of input.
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
};
