#pragma once

#include "Utils/AnsiString.h"

// A failed contract check, and its text.
struct AssertionFailure
{
    AnsiString m_Expression;
    AnsiString m_Message;
    AnsiString m_Note;
    AnsiString m_File;
    int m_Line = 0;
    AnsiString m_Text;

    // m_Text = "Assertion <expression> failed: \n<message> at \n<file>:<line>[ <note>]"
    void Format();
};
