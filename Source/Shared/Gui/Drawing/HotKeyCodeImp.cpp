/*
 * Ownership is asked of the data itself, so assignment, SetData and destruction all release it by
 * one rule.
 */
#include "Gui/Drawing/HotKeyCodeImp.h"

HotKeyCodeImp::HotKeyCodeImp(IHotKeyCodeSystemValue* value) : m_Value(value)
{
}

HotKeyCodeImp::HotKeyCodeImp(const HotKeyCodeImp& other) :
    m_Value(other.GetValue().Clone()),
    m_Data(CopyData(other.m_Data))
{
}

HotKeyCodeImp& HotKeyCodeImp::operator=(const HotKeyCodeImp& other)
{
    if (this != &other)
    {
        m_Value.Reset(other.GetValue().Clone());
        SetData(CopyData(other.m_Data));
    }
    return *this;
}

HotKeyCodeImp::~HotKeyCodeImp()
{
    SetData(nullptr);
}

void HotKeyCodeImp::SetData(IHotKeyCodeData* data)
{
    // Without this test, setting owned data that is already held would delete it and then keep the
    // dangling pointer.
    if (data == m_Data)
        return;
    if (m_Data != nullptr && m_Data->IsOwned())
        delete m_Data;
    m_Data = data;
}

IHotKeyCodeData* HotKeyCodeImp::CopyData(IHotKeyCodeData* data)
{
    return data != nullptr && data->IsOwned() ? data->Clone() : data;
}
