/*
 * Holds the debug options, the log settings and the set of enabled source areas, and moves them to
 * and from a tree of named nodes. A new DebugSettings takes its options from
 * DiagnosticOptionTable; ReadDebugSettings then lays stored values over them, and
 * WriteDebugSettings stores the whole state. The free functions share one process-wide object.
 * Options are found by name and areas by number, and in the tree both are stored by name.
 */
#include "Utils/DebugSettings.h"

#include "Utils/PlatformStrings.h"
#include "Utils/TreeNode.h"

#include <cctype>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <string>

// Each row supplies the name, description, area, initial value and initial data of one option, in
// that order. The name is also the lookup key and the name of the option's tree node, so renaming
// a row makes values stored under the old name go unread. Where data is given it is text even for
// numbers, such as "20" for DrawCacheMaxPages, and is converted when asked for.
const DiagnosticOptionRow DiagnosticOptionTable[] = {
    {"OpenGLTextDebugging", "Open GLText Debugging", 3, false, nullptr},
    {"ReportDuplicateControlIDs", "Report Duplicate Control IDs", 3, true, nullptr},
    {"DumpControlsForEveryDialog", "Dump Controls For Every Dialog", 3, false, nullptr},
    {"DrawOverlayWindowOutline", "Draw Overlay Window Outline", 8, false, nullptr},
    {"DrawSpacings", "Draw Spacings", 5, false, nullptr},
    {"DrawClickAreas", "Draw Click Areas", 5, false, nullptr},
    {"DrawTextAttachment", "Draw Text Attachment", 5, false, nullptr},
    {"DrawPageGrid", "Draw Page Grid", 8, false, nullptr},
    {"SuppressSplashScreen", "Suppress Splash Screen", 8, false, nullptr},
    {"DrawDiagnosticRects", "Draw Diagnostic Rects", 7, false, nullptr},
    {"DrawDirectToScreen", "Draw Direct To Screen", 8, false, nullptr},
    {"DrawingLineDebug", "Drawing Line Debug", 8, false, nullptr},
    {"DrawXFChords", "Draw XFChords", 5, false, nullptr},
    {"ShowRedrawTime", "Show Redraw Time", 8, false, nullptr},
    {"ShowRedrawTimeOnStatusBar", "Show Redraw Time On Status Bar", 8, false, nullptr},
    {"MarkSuspiciousItems", "Mark Suspicious Items", 5, false, nullptr},
    {"TestsAtStartup", "Tests At Startup", 8, false, nullptr},
    {"FixedJustification", "System justification algorithm uses a fixed factor (set float in Data)", 7, false, "0"},
    {"LetSystemsOverhang", "Let Systems Overhang", 7, false, nullptr},
    {"TestDrawingSystemSubset", "Test drawing system subsets by removing this many bars from each end", 7, false, "1"},
    {"TestPagePositioning", "Test page positioning by offseting each page vertically by this amount", 7, false, "1000"},
    {"SimulateMIDIInFailure", "Opening MIDI in returns error number in Data (0 = no error)", 1, false, "0"},
    {"SimulateMIDIOutFailure", "Opening MIDI out returns error number in Data (0 = no error)", 1, false, "0"},
    {"DebugMIDIDevice", "Debug MIDIDevice", 1, false, nullptr},
    {"AllowUnsupportedSoundsets", "Allow Unsupported Soundsets", 1, false, nullptr},
    {"DiagPlaybackWindow", "Diag Playback Window", 1, false, nullptr},
    {"DumpAllRoutingInfo", "Dump All Routing Info", 1, false, nullptr},
    {"DumpFinalLaneResourceTable", "Dump Final Lane Resource Table", 1, false, nullptr},
    {"ShowPlaySr", "Show Play Sr", 1, false, nullptr},
    {"SoundIDText", "Sound IDText", 1, false, nullptr},
    {"ReorderMIDIDevices", "Changes the order of the MIDI devices to check the mapping detection", 1, false, "0"},
    {"DebugInputPSEvents", "Debug Input PSEvents", 1, false, nullptr},
    {"DisableMIDIPlayCaching", "Disable MIDIPlay Caching", 1, false, nullptr},
    {"SuppressClick", "Suppress Click", 1, false, nullptr},
    {"DisableSysex", "Disable Sysex", 1, false, nullptr},
    {"DebugRubato", "Debug Rubato", 2, false, nullptr},
    {"ShowPlaybackAssertsInReleaseBuild", "Show Playback Asserts In Release Build", 2, false, nullptr},
    {"SuppressMissingFontsDialog", "Suppress Missing Fonts Dialog", 8, false, nullptr},
    {"DebugScoreSize", "Debug Score Size", 7, false, nullptr},
    {"DebugRemoveFromColumn", "Debug Remove From Column", 5, false, nullptr},
    {"TestDuplicateInstruments", "Test Duplicate Instruments", 7, false, nullptr},
    {"SaveIdeaScoreWhenCreated", "Saves a copy of a newly-created Idea as a score in My Documents", 7, false,
     "TEST IDEA SCORE.kel"},
    {"TestBarSpacing", "Test Bar Spacing", 5, false, nullptr},
    {"CheckStaveTypeFinder", "Check Stave Type Finder", 5, true, nullptr},
    {"CreateDataForParts", "Create Data For Parts", 5, false, nullptr},
    {"DeleteDataForParts", "Delete Data For Parts", 5, false, nullptr},
    {"RedefaultPart", "Redefault Part", 5, false, nullptr},
    {"NewViewCreatesRandomPart", "New View Creates Random Part", 8, false, nullptr},
    {"ColourWrappedKeySigs", "Colour Wrapped Key Sigs", 5, false, nullptr},
    {"UndoAndRedoAfterAnyEdit", "Undo And Redo After Any Edit", 5, false, nullptr},
    {"CreateUndoLog", "Create Undo Log", 5, false, nullptr},
    {"TestGraphicSurface", "Test Graphic Surface", 3, false, nullptr},
    {"ExperimentalPenCaching", "Experimental Pen Caching", 3, false, nullptr},
    {"TransparentRichEdit", "Transparent Rich Edit", 3, false, nullptr},
    {"SuppressVideo", "Suppress Video", 3, false, nullptr},
    {"AppendClassNameToDialogTitles", "Append the dialog's class name to dialog titles", 3, false, nullptr},
    {"LiveTempoDisableBeatFactoring", "Live Tempo Disable Beat Factoring", 8, false, nullptr},
    {"LiveTempoDumpCalibrationTimes", "Live Tempo Dump Calibration Times", 8, false, nullptr},
    {"LiveTempoDumpAnalysisLog", "Live Tempo Dump Analysis Log", 8, false, nullptr},
    {"LiveTempoDiagnosticStatusBar", "Live Tempo Diagnostic Status Bar", 8, false, nullptr},
    {"LiveTempoDisplayRecordedTempo", "Live Tempo Display Recorded Tempo", 8, false, nullptr},
    {"LiveTempoShowFermataGapPositions", "Live Tempo Show Fermata Gap Positions", 8, false, nullptr},
    {"DumpXMLDrawingTree", "Dump XMLDrawing Tree", 4, false, nullptr},
    {"DrawCollisionDiagnostics", "Draw Collision Diagnostics", 4, false, nullptr},
    {"ShowDrawTreeExplorer", "Show Draw Tree Explorer", 4, false, nullptr},
    {"StackTraceOnAssert", "Stack Trace On Assert", 0, true, nullptr},
    {"ConsumeRAMMb", "Consumes this much RAM (in Mb) to simulate low memory conditions", 0, false, "0"},
    {"DisableDrawCaching", "Disable Draw Caching", 4, false, nullptr},
    {"DrawCacheMaxPages", "Overrides the default max number of cached pages of drawings per score", 4, false, "20"},
    {"ShowDrawCachingDiagnostics", "Show Draw Caching Diagnostics", 7, false, nullptr},
    {"DumpCommandSet", "Dump Command Set", 8, false, nullptr},
    {"AllowPrintToFileInTavelDebug", "Allow Print To File In Tavel Debug", 9, false, nullptr},
    {"DrawSlurCollisionDiagnostics", "Draw Slur Collision Diagnostics", 4, false, nullptr},
    {"DrawStyledStringInternal", "Draw Styled String Internal", 5, false, nullptr},
    {"SuppressUncachedText", "Suppress Uncached Text", 7, false, nullptr},
    {"DrawTextFrameClipRect", "Draw Text Frame Clip Rect", 3, false, nullptr},
    {"ShowPBLineClearRect", "Show PBLine Clear Rect", 8, false, nullptr},
    {"OverridePlaySetCrotchetsAtATime", "Overrides the default number of crotchets in each PlaySet", 2, false, "20"},
    {"OverridePlaySetMinimumBars", "Overrides the default minimimum number of bars in a PlaySet", 2, false, "3"},
    {"CairoScoreDrawing", "Cairo Score Drawing", 8, true, nullptr},
    {"CairoFontAntiAlias", "Cairo text/symbol anti-aliasing. 0:default, 1:none, 2:grey, 3:subpixel", 3, true, "0"},
    {"CairoShapeAntiAlias", "Cairo shape anti-aliasing. 0:default, 1:none, 2:grey, 3:subpixel", 3, true, "0"},
    {"CairoUseGlyphs", "Cairo Use Glyphs", 3, false, nullptr},
    {"CairoUsePangoText", "Cairo Use Pango Text", 3, false, nullptr},
    {"CairoUsePangoSymbols", "Cairo Use Pango Symbols", 3, false, nullptr},
    {"DiskObjectSkipUnitTest", "Disk Object Skip Unit Test", 3, false, nullptr},
    {"HideMarovantRibbon", "Hide Marovant Ribbon", 8, false, nullptr},
    {"DiagnoseAccessibility", "Force accessibility on and log output", 3, false, nullptr},
    {"HighlightFocussedWidget", "Highlight Focussed Widget", 8, false, nullptr},
};
// Follows the table by itself, so a row can be added without changing a number elsewhere.
const size_t DIAGNOSTIC_OPTION_COUNT = sizeof DiagnosticOptionTable / sizeof DiagnosticOptionTable[0];

using StringUtils::StringFromLatin1;

namespace {

const int kDefaultDebugLevel = 2;
// The position in this list is the area number: "utils" is 0, "midi" is 1, "play" is 2. The names
// serve for display, for matching source folders and as node names under Libraries. Inserting a
// name in the middle shifts the numbers after it and also changes which folder wins in
// SourceAreaOfPath.
const char* const kAreaNames[] = {"utils",    "midi",  "play",  "gui",     "draw",    "music",  "renotate", "score",
                                  "marovant", "tavel", "other", "printer", "Quorvis", "Ondrel", ""};

// Node names used by both ReadDebugSettings and WriteDebugSettings. If one changes, settings
// stored under the old name are no longer found and their fallbacks apply.
const wchar_t kUseDebugLog[] = L"UseDebugLog";
const wchar_t kDebugLevel[] = L"DebugLevel";
const wchar_t kValue[] = L"Value";
const wchar_t kExData[] = L"ExData";
const wchar_t kLibraries[] = L"Libraries";

// Null gives an empty string.
std::string LowerAscii(const char* text)
{
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and plain char may be negative for bytes above 127.
    for (const char* p = text; p && *p; ++p)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return lower;
}

} // namespace

// Starts with logging on, level 2, all areas enabled and the options in table order.
// ReadDebugSettings walks this option list, so an option absent from the table cannot enter
// through a tree.
DebugSettings::DebugSettings() : UseDebugLog(true), DebugLevel(kDefaultDebugLevel)
{
    for (int area = 0; area < SOURCE_AREA_COUNT; ++area)
        Libraries.insert(area);
    Options.reserve(DIAGNOSTIC_OPTION_COUNT);
    for (size_t i = 0; i < DIAGNOSTIC_OPTION_COUNT; ++i)
    {
        const DiagnosticOptionRow& row = DiagnosticOptionTable[i];
        DiagnosticOption option;
        option.name = StringFromLatin1(row.name);
        option.description = StringFromLatin1(row.description);
        option.area = row.area;
        option.value = row.value;
        option.data = StringFromLatin1(row.data);
        Options.push_back(option);
    }
}

bool DebugSettings::IsAreaEnabled(int area) const
{
    return Libraries.count(area) != 0;
}

// There is no range check. A number outside the known areas counts as enabled, but
// WriteDebugSettings does not store it.
void DebugSettings::EnableArea(int area)
{
    Libraries.insert(area);
}

void DebugSettings::ClearAreas()
{
    Libraries.clear();
}

const char* DebugSettings::AreaName(int area)
{
    // A number out of range gets the name of AREA_NONE, so the array is not read outside its
    // bounds.
    if (area < 0 || area >= SOURCE_AREA_COUNT)
        return kAreaNames[AREA_NONE];
    return kAreaNames[area];
}

// Paths outside the shared code belong to the notation program, to tavel or to
// "other"; shared paths to the first area whose folder ("/name/") they hold.
int DebugSettings::SourceAreaOfPath(const AnsiString& path)
{
    // The folder patterns are built once, on the first call, and then reused. They are in lower
    // case because the path is lowered as well, so "Quorvis" becomes "/quorvis/".
    static const std::vector<std::string> patterns = [] {
        std::vector<std::string> list;
        for (int area = 0; area < SOURCE_AREA_COUNT; ++area)
            list.push_back("/" + LowerAscii(kAreaNames[area]) + "/");
        return list;
    }();
    const std::string lower = LowerAscii(path.c_str());
    // "shared" may stand anywhere in the path, even in the file name. Without it only the two
    // words below are looked for, "marovant" first, so "/tavel/marovant/a.cpp" belongs to
    // AREA_MAROVANT.
    if (lower.find("shared") == std::string::npos)
    {
        if (lower.find("marovant") != std::string::npos)
            return AREA_MAROVANT;
        if (lower.find("tavel") != std::string::npos)
            return AREA_TAVEL;
        return AREA_OTHER;
    }
    // "/src/Shared/Utils/a.cpp" contains "/utils/" and gives 0. The order of the areas decides,
    // not the position in the path: "/shared/gui/midi/a.cpp" gives 1 for midi, although gui comes
    // first in the path. Both slashes must be there, so a path with backslashes matches no folder
    // and ends as AREA_OTHER.
    for (int area = 0; area < SOURCE_AREA_COUNT; ++area)
        if (lower.find(patterns[static_cast<size_t>(area)]) != std::string::npos)
            return area;
    return AREA_OTHER;
}

// Searches from the front, so the first option of that name wins. The pointer leads into Options
// and must not be kept across a change of that list; null means the name is unknown.
const DiagnosticOption* DebugSettings::FindOption(const Kel::String& name) const
{
    for (const DiagnosticOption& option : Options)
        if (option.name == name)
            return &option;
    return nullptr;
}

// The same search for callers that change the option in place, as SetOptionValue does.
DiagnosticOption* DebugSettings::FindOption(const Kel::String& name)
{
    for (DiagnosticOption& option : Options)
        if (option.name == name)
            return &option;
    return nullptr;
}

// An unknown name counts as off, so a misspelt one gives no error.
bool DebugSettings::IsOptionOn(const Kel::String& name) const
{
    const DiagnosticOption* option = FindOption(name);
    return option && option->value;
}

// An unknown name is ignored; no option is created for it.
void DebugSettings::SetOptionValue(const Kel::String& name, bool value)
{
    if (DiagnosticOption* option = FindOption(name))
        option->value = value;
}

// Returns an empty string for an unknown name, which a caller cannot tell from an option whose
// data is empty.
Kel::String DebugSettings::GetOptionData(const Kel::String& name) const
{
    const DiagnosticOption* option = FindOption(name);
    return option ? option->data : Kel::String();
}

// Conversion stops at the first character that does not fit, and text without a leading number
// gives 0. The decimal sign is that of the current C locale, so "1.5" reads as 1 where a comma is
// in use.
float DebugSettings::GetOptionDataAsFloat(const Kel::String& name) const
{
    const DiagnosticOption* option = FindOption(name);
    return option ? static_cast<float>(std::wcstod(option->data.c_str(), nullptr)) : 0.0f;
}

// Reads decimal digits only as far as they go: "20" gives 20, "3 bars" gives 3 and "TEST IDEA
// SCORE.kel" gives 0. Zero can therefore mean a stored 0, unusable text or an unknown name.
int DebugSettings::GetOptionDataAsInteger(const Kel::String& name) const
{
    const DiagnosticOption* option = FindOption(name);
    return option ? static_cast<int>(std::wcstol(option->data.c_str(), nullptr, 10)) : 0;
}

// The object is built on the first call. Callers receive a reference to it, so a change made
// through that reference is seen by everyone.
DebugSettings& GetDebugSettings()
{
    static DebugSettings settings;
    return settings;
}

// Assigns into the existing object, so references from GetDebugSettings stay valid and show the
// new settings. Pointers from FindOption do not have that guarantee, as the option list is
// assigned too.
void SetDebugSettings(const DebugSettings& settings)
{
    GetDebugSettings() = settings;
}

bool IsOptionOn(const Kel::String& name)
{
    return GetDebugSettings().IsOptionOn(name);
}

// Changes settings in place, and what is missing from the tree is handled in different ways. The
// log switch and level fall back to true and 2 whatever they were before, while an option without
// a node keeps its present value and data. To get table defaults for such options, pass a newly
// constructed DebugSettings.
void ReadDebugSettings(const TreeNode& tree, DebugSettings& settings)
{
    settings.UseDebugLog = tree.GetChildBool(Kel::String(kUseDebugLog), true);
    settings.DebugLevel = tree.GetChildInt(Kel::String(kDebugLevel), kDefaultDebugLevel);
    for (DiagnosticOption& option : settings.Options)
    {
        const TreeNode* child = tree.FindChild(option.name);
        // Skipping here leaves both value and data alone, so options added to the table later
        // still work with older trees.
        if (!child)
            continue;
        // The current value is the fallback, so a node without Value does not switch the option.
        option.value = child->GetChildBool(Kel::String(kValue), option.value);
        // An option child without ExData clears the data.
        option.data = child->GetChildValue(Kel::String(kExData), Kel::String());
    }
    // Without a Libraries node the enabled areas stay as they are. With one, the set is rebuilt
    // from it: if only "midi" is stored as true, area 1 alone is enabled afterwards, and an area
    // the node does not mention is off.
    if (const TreeNode* libraries = tree.FindChild(Kel::String(kLibraries)))
    {
        // The old set must go first, since the loop only adds areas and could not turn one off.
        settings.ClearAreas();
        for (int area = 0; area < SOURCE_AREA_COUNT; ++area)
            if (libraries->GetChildBool(StringFromLatin1(kAreaNames[area]), false))
                settings.EnableArea(area);
    }
}

// Stores every option, including those still at their defaults, so a later change of a table
// default does not reach settings that were saved before.
void WriteDebugSettings(TreeNode& tree, const DebugSettings& settings)
{
    // Removes whatever the tree held, including nodes this function does not write. Without it a
    // second save would add another set of nodes beside the first.
    tree.DeleteChildren();
    tree.AddChild(new TreeNode(Kel::String(kUseDebugLog), settings.UseDebugLog));
    tree.AddChild(new TreeNode(Kel::String(kDebugLevel), settings.DebugLevel));
    for (const DiagnosticOption& option : settings.Options)
    {
        TreeNode* node = new TreeNode(option.name);
        // The node gets its children after it has been added, which relies on the tree holding
        // this very object and not a copy.
        tree.AddChild(node);
        node->AddChild(new TreeNode(Kel::String(kValue), option.value));
        // Written even when the data is empty, because a reader takes a missing ExData as empty
        // data.
        node->AddChild(new TreeNode(Kel::String(kExData), option.data));
    }
    TreeNode* libraries = new TreeNode(Kel::String(kLibraries));
    tree.AddChild(libraries);
    // Disabled areas are written as false and not left out, so the node lists each area with its
    // state. The names come from the same array that ReadDebugSettings uses, which lets a saved
    // set read back unchanged.
    for (int area = 0; area < SOURCE_AREA_COUNT; ++area)
        libraries->AddChild(new TreeNode(StringFromLatin1(kAreaNames[area]), settings.IsAreaEnabled(area)));
}
