// One row of a module's string table: static data of the module, never copied.
#pragma once

struct LocalisableStringRecord
{
    const char* m_Text; // UTF-8, English: the translation source
    const char* m_Key;  // an identifier such as "IDS_OK": also the translation context
    int m_Id;
};
