// Peers' texts with what could disguise a line written out: the decoded form answers
// as the bytes' form does.
#include "Utils/EscapedText.h"
#include "Utils/TextEncodings.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

TEST(EscapedText, ADecodedTextIsWrittenOutAsItsUTF8Bytes)
{
    const struct
    {
        const char* utf8;
        const char* escaped;
    } cases[] = {
        {"plain caf\xC3\xA9", "plain caf\xC3\xA9"},
        {"Lab\n1\r", "Lab\\x0A1\\x0D"},
        {"\x1B[31mred\x7F", "\\x1B[31mred\\x7F"},
        {"c1 \xC2\x85 \xC2\x9B", "c1 \\u0085 \\u009B"},
        {"\xE2\x80\xAE"
         "exe \xE2\x81\xA6x\xE2\x81\xA9",
         "\\u202Eexe \\u2066x\\u2069"},
        {"\xE2\x80\xAB\xE2\x80\xAD \xE2\x81\xA7\xE2\x81\xA8", "\\u202B\\u202D \\u2067\\u2068"},
        // Just outside the ranges written out.
        {"\xC2\xA0 \xE2\x80\xA9 \xE2\x80\xAF \xE2\x81\xAA", "\xC2\xA0 \xE2\x80\xA9 \xE2\x80\xAF \xE2\x81\xAA"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(c.escaped, EscapeControlCharacters(std::string(c.utf8)));
        Kel::String decoded;
        ASSERT_TRUE(DecodeUTF8ToString(c.utf8, std::strlen(c.utf8), decoded));
        const Kel::String escaped = EscapeControlCharacters(decoded);
        // Converting back to UTF-8 lets both overloads be held to the same expected bytes.
        EXPECT_EQ(c.escaped, std::string(StringToUTF8(escaped).c_str()));
        // With nothing to escape, the string overload must hand back the same representation.
        if (std::string(c.utf8) == c.escaped)
        {
            EXPECT_EQ(decoded.GetRep(), escaped.GetRep()) << "shared, not copied";
        }
    }
}
