// Builds an XMLNode tree from an XML text in memory or from a file, with libxml2's
// SAX parser. The parser never reaches the network and never loads an external
// entity or DTD; the text is UTF-8 unless the document declares otherwise.
#pragma once

#include "Projects/Quorvis/Xml/KelXMLSAXHandler.h"
#include "Projects/Quorvis/Xml/XMLNode.h"
#include "Utils/KelString.h"
#include "Utils/TDeleterHelper.h"

#include <cstddef>
#include <string>
#include <vector>

class KelXMLSAXDocumentReader : private KelXMLSAXHandler
{
public:
    // Elements nested deeper than this are refused: the parse stops with an error
    // text that says so. Real documents stay far below it; a tree this deep still
    // costs little, since nothing walks it with a stack frame per level.
    static constexpr size_t kMaxDepth = 1000;

    KelXMLSAXDocumentReader();
    ~KelXMLSAXDocumentReader() override;
    KelXMLSAXDocumentReader(const KelXMLSAXDocumentReader&) = delete;
    KelXMLSAXDocumentReader& operator=(const KelXMLSAXDocumentReader&) = delete;

    // True when the document is well-formed and not refused, whatever its size.
    bool ParseMemory(const char* bytes, size_t length);
    bool ParseMemory(const std::string& bytes) { return ParseMemory(bytes.data(), bytes.size()); }
    // True when the whole file was read (errors in the document do not change it),
    // false when it cannot be read or the document was refused for its depth. A
    // non-empty stop label ends the parse when an element of that name closes.
    bool ParseFile(const Kel::String& path, const Kel::String& stopLabel);

    // The document's root element (an empty node before any parse).
    XMLNode* GetRoot() const { return m_Root.GetObject(); }
    // Hands the root over to the caller; the reader keeps a new empty node.
    XMLNode* ReleaseRoot();
    // The last error or warning message of the parser.
    const Kel::String& GetErrorText() const { return m_ErrorText; }

private:
    friend class KelXMLSAXGlue;

    void StartDocument() override;
    void EndDocument() override;
    bool StartElement(const Kel::String& name, const XMLAttributeList& attributes) override;
    bool Characters(const Kel::String& text) override;
    bool EndElement(const Kel::String& name) override;
    void Error(const Kel::String& message) override;
    void Warning(const Kel::String& message) override;

    KelXMLSAXHandler& Handler() { return *this; }
    void Push(XMLNode* node);
    // Attaches what the stack holds; earlyEnd closes every open element first.
    void Finish(bool earlyEnd);
    void ClearStack();

    TDeleterHelper<XMLNode> m_Root;
    std::vector<XMLNode*> m_Stack;
    // Character data of each open element, gathered before it is trimmed.
    std::vector<std::wstring> m_PendingText;
    Kel::String m_ErrorText;
    Kel::String m_StopLabel;
};
