// GuiApplicationInfo: the description a program hands to its application object.
#pragma once

#include "Utils/KelString.h"

#include <cstdint>

// Groups the names, keys and switches that describe one program. The constructor takes the seven
// texts; the flags and numbers start from the defaults beside them, and a program that needs other
// values assigns them before it builds the application object, because GetInfo hands the stored
// record out as const.
struct GuiApplicationInfo
{
    static const int32_t kDefaultMemoryReserveMB = 200;

    GuiApplicationInfo(const Kel::String& companyName, const Kel::String& shortProductName,
                       const Kel::String& productName, const Kel::String& alternateProductName,
                       const Kel::String& preferencesKey, const Kel::String& applicationId,
                       const Kel::String& styleSheetName) :
        m_CompanyName(companyName),
        m_ShortProductName(shortProductName),
        m_ProductName(productName),
        m_AlternateProductName(alternateProductName),
        m_PreferencesKey(preferencesKey),
        m_ApplicationId(applicationId),
        m_StyleSheetName(styleSheetName)
    {
    }

    Kel::String m_CompanyName;
    Kel::String m_ShortProductName;
    Kel::String m_ProductName;
    Kel::String m_AlternateProductName;
    Kel::String m_PreferencesKey;
    // GuiLanguageRegistry passes this as the domain when it reads or stores the preferred
    // languages.
    Kel::String m_ApplicationId;
    bool m_NoSettings = false;
    int32_t m_ReservedInt1 = 0;
    bool m_ReservedFlag = true;
    int32_t m_ReservedInt2 = -1;
    bool m_MergeMachineSettings = false;
    Kel::String m_StyleSheetName;
    bool m_SingleInstance = true;
    bool m_QuitOnLastWindowClosed = true;
    int32_t m_MemoryReserveMB = kDefaultMemoryReserveMB;
};
