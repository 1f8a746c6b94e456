#include "Projects/Quorvis/Xml/KelXMLSAXDocumentReader.h"

#include "Utils/TextEncodings.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The error callback formats each message into a buffer of this size.
const size_t kErrorTextCapacity = 1024;
// The file parse reads the first bytes apart (they start the push parser), then pieces of this size.
const size_t kFirstChunkSize = 4;
const size_t kFileChunkSize = 1024;
// A document in memory goes to the parser in pieces of this size: one piece of more
// than the parser's lookup limit (10 MB) is refused whole, whatever it holds.
const size_t kMemoryChunkSize = 64 * 1024;
// No network, entities substituted (predefined ones and character references only:
// the handler knows no declared entity), no DTD loading.
const int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOENT;

// Refuses every external resource: no DTD, entity or XInclude is ever fetched.
xmlParserInputPtr RefuseExternalEntity(const char* url, const char* id, xmlParserCtxtPtr context)
{
    (void)url;
    (void)id;
    (void)context;
    return nullptr;
}

void InitialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    });
}

// Frees the context and the document libxml2 makes on the side to hold the entity
// declarations of a SAX parse.
void FreeContext(xmlParserCtxtPtr context)
{
    if (context->myDoc)
    {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    xmlFreeParserCtxt(context);
}

Kel::String Decode(const xmlChar* bytes, size_t length)
{
    Kel::String text;
    if (bytes && length)
        DecodeUTF8ToString(bytes, length, text);
    return text;
}

Kel::String Decode(const xmlChar* bytes)
{
    return bytes ? Decode(bytes, std::strlen(reinterpret_cast<const char*>(bytes))) : Kel::String();
}

} // namespace

// Turns libxml2's SAX callbacks into the handler's events.
class KelXMLSAXGlue
{
public:
    KelXMLSAXGlue(KelXMLSAXHandler& handler, bool fileParse) : m_Handler(handler), m_FileParse(fileParse)
    {
        std::memset(&m_Sax, 0, sizeof m_Sax);
        m_Sax.startDocument = StartDocument;
        m_Sax.endDocument = EndDocument;
        m_Sax.startElement = StartElement;
        m_Sax.endElement = EndElement;
        m_Sax.characters = Characters;
        m_Sax.error = Error;
    }

    xmlSAXHandler* Sax() { return &m_Sax; }
    void SetContext(xmlParserCtxtPtr context) { m_Context = context; }
    bool IsStopped() const { return m_Stopped; }
    bool IsRefused() const { return m_Refused; }

private:
    static KelXMLSAXGlue& From(void* ctx) { return *static_cast<KelXMLSAXGlue*>(ctx); }

    static void StartDocument(void* ctx) { From(ctx).m_Handler.StartDocument(); }
    static void EndDocument(void* ctx) { From(ctx).m_Handler.EndDocument(); }

    static void StartElement(void* ctx, const xmlChar* name, const xmlChar** attributes)
    {
        KelXMLSAXGlue& glue = From(ctx);
        XMLAttributeList list;
        for (const xmlChar** a = attributes; a && a[0]; a += 2)
            list.push_back(XMLAttribute{Decode(a[0]), Decode(a[1])});
        // The handler refuses the element: the document is refused, the parse ends here.
        if (!glue.m_Handler.StartElement(Decode(name), list) && glue.m_Context)
        {
            glue.m_Refused = true;
            glue.m_Stopped = true;
            xmlStopParser(glue.m_Context);
        }
    }

    static void Characters(void* ctx, const xmlChar* bytes, int length)
    {
        if (length > 0)
            From(ctx).m_Handler.Characters(Decode(bytes, static_cast<size_t>(length)));
    }

    static void EndElement(void* ctx, const xmlChar* name)
    {
        KelXMLSAXGlue& glue = From(ctx);
        if (!glue.m_Handler.EndElement(Decode(name)) && glue.m_FileParse && glue.m_Context)
        {
            glue.m_Stopped = true;
            xmlStopParser(glue.m_Context);
        }
    }

    static void Error(void* ctx, const char* format, ...)
    {
        KelXMLSAXGlue& glue = From(ctx);
        if (glue.m_Stopped)
            return;
        char text[kErrorTextCapacity];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        glue.m_Handler.Error(Decode(reinterpret_cast<const xmlChar*>(text)));
    }

    KelXMLSAXHandler& m_Handler;
    bool m_FileParse;
    bool m_Stopped = false;
    bool m_Refused = false;
    xmlParserCtxtPtr m_Context = nullptr;
    xmlSAXHandler m_Sax;
};

KelXMLSAXDocumentReader::KelXMLSAXDocumentReader() : m_Root(new XMLNode)
{
}

KelXMLSAXDocumentReader::~KelXMLSAXDocumentReader()
{
    ClearStack();
}

XMLNode* KelXMLSAXDocumentReader::ReleaseRoot()
{
    XMLNode* root = m_Root.GetObject();
    m_Root.ReleaseObject();
    m_Root.ResetObject(new XMLNode);
    return root;
}

bool KelXMLSAXDocumentReader::ParseMemory(const char* bytes, size_t length)
{
    InitialiseLibrary();
    m_StopLabel = Kel::String();
    if (!bytes)
        return false;
    KelXMLSAXGlue glue(Handler(), false);
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(glue.Sax(), &glue, nullptr, 0, nullptr);
    if (!context)
        return false;
    glue.SetContext(context);
    xmlCtxtUseOptions(context, kParseOptions);
    int result = 0;
    for (size_t offset = 0; offset < length && result == 0 && !glue.IsStopped(); offset += kMemoryChunkSize)
        result =
            xmlParseChunk(context, bytes + offset, static_cast<int>(std::min(kMemoryChunkSize, length - offset)), 0);
    if (result == 0 && !glue.IsStopped())
        result = xmlParseChunk(context, bytes, 0, 1);
    bool wellFormed = result == 0 && context->wellFormed && !glue.IsRefused();
    FreeContext(context);
    // A broken document leaves elements open: attach what was completed.
    Finish(true);
    return wellFormed;
}

bool KelXMLSAXDocumentReader::ParseFile(const Kel::String& path, const Kel::String& stopLabel)
{
    InitialiseLibrary();
    m_StopLabel = stopLabel;
    AnsiString utf8Path = StringToUTF8(path);
    std::FILE* file = std::fopen(utf8Path.c_str(), "rb");
    if (!file)
        return false;
    char first[kFirstChunkSize];
    size_t firstCount = std::fread(first, 1, sizeof first, file);
    if (firstCount == 0)
    {
        std::fclose(file);
        return false;
    }
    KelXMLSAXGlue glue(Handler(), true);
    xmlParserCtxtPtr context =
        xmlCreatePushParserCtxt(glue.Sax(), &glue, first, static_cast<int>(firstCount), utf8Path.c_str());
    if (!context)
    {
        std::fclose(file);
        return false;
    }
    glue.SetContext(context);
    xmlCtxtUseOptions(context, kParseOptions);
    char chunk[kFileChunkSize];
    size_t count = 0;
    while (!glue.IsStopped() && (count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        xmlParseChunk(context, chunk, static_cast<int>(count), 0);
    if (!glue.IsStopped())
        xmlParseChunk(context, chunk, 0, 1);
    FreeContext(context);
    std::fclose(file);
    Finish(true);
    return !glue.IsRefused();
}

void KelXMLSAXDocumentReader::Push(XMLNode* node)
{
    m_Stack.push_back(node);
    m_PendingText.emplace_back();
}

void KelXMLSAXDocumentReader::StartDocument()
{
    Push(new XMLNode);
}

bool KelXMLSAXDocumentReader::StartElement(const Kel::String& name, const XMLAttributeList& attributes)
{
    // The stack holds the document placeholder below the open elements.
    if (m_Stack.size() > kMaxDepth)
    {
        m_ErrorText = Kel::String(L"Elements nested deeper than ") + Kel::String::FromUInt(kMaxDepth) +
                      L" levels: the document is refused";
        return false;
    }
    Push(new XMLNode(name, Kel::String(), attributes));
    return true;
}

bool KelXMLSAXDocumentReader::Characters(const Kel::String& text)
{
    if (!m_Stack.empty())
        m_PendingText.back().append(text.c_str(), text.GetLength());
    return true;
}

bool KelXMLSAXDocumentReader::EndElement(const Kel::String& name)
{
    // The document placeholder is closed only by finishing.
    if (m_Stack.size() < 2)
        return true;
    XMLNode* node = m_Stack.back();
    node->SetText((node->GetText() + Kel::String(m_PendingText.back())).Trim());
    m_Stack.pop_back();
    m_PendingText.pop_back();
    m_Stack.back()->AppendChild(node);
    if (!m_StopLabel.IsEmpty() && m_StopLabel == name)
    {
        Finish(true);
        return false;
    }
    return true;
}

void KelXMLSAXDocumentReader::EndDocument()
{
    // A broken document may end with elements open: they are closed and kept.
    Finish(true);
}

void KelXMLSAXDocumentReader::Finish(bool earlyEnd)
{
    if (m_Stack.empty())
        return;
    if (earlyEnd)
    {
        while (m_Stack.size() >= 2)
        {
            Kel::String label = m_Stack.back()->GetLabel();
            EndElement(label);
        }
    }
    if (m_Stack.empty())
        return;
    XMLNode* node = m_Stack.back();
    m_Stack.pop_back();
    m_PendingText.pop_back();
    if (node->GetLabel().IsEmpty() && node->GetChildCount() > 0)
        m_Root.ResetObject(node->ReleaseChild(0));
    TDeleterHelper<XMLNode> discard(node);
    // Nothing may stay open once the document is over.
    ClearStack();
}

void KelXMLSAXDocumentReader::ClearStack()
{
    // Inner nodes first: none of them is attached to another yet.
    while (!m_Stack.empty())
    {
        TDeleterHelper<XMLNode> discard(m_Stack.back());
        m_Stack.pop_back();
    }
    m_PendingText.clear();
}

void KelXMLSAXDocumentReader::Error(const Kel::String& message)
{
    m_ErrorText = message;
}

void KelXMLSAXDocumentReader::Warning(const Kel::String& message)
{
    m_ErrorText = message;
}
