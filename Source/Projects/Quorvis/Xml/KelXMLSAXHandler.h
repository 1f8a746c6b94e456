// The events of the XML reader. Every operation has a default that does nothing
// (or answers true), so a handler overrides only what it needs.
#pragma once

#include "Projects/Quorvis/Xml/XMLNode.h"
#include "Utils/KelString.h"

class KelXMLSAXHandler
{
public:
    virtual ~KelXMLSAXHandler() {}
    virtual void StartDocument() {}
    virtual void EndDocument() {}
    virtual bool StartElement(const Kel::String& name, const XMLAttributeList& attributes)
    {
        (void)name;
        (void)attributes;
        return true;
    }
    virtual bool Characters(const Kel::String& text)
    {
        (void)text;
        return true;
    }
    // False asks a file parse to stop.
    virtual bool EndElement(const Kel::String& name)
    {
        (void)name;
        return true;
    }
    virtual void Error(const Kel::String& message) { (void)message; }
    virtual void Warning(const Kel::String& message) { (void)message; }
};
