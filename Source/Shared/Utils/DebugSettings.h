// The process-wide diagnostics switches that are set outside the programs: the
// enabled source areas, a debug level, and a table of named diagnostic options with
// an optional data text each. Read once at start-up (DiagnosticsSettings.h).
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

#include <cstdint>
#include <set>
#include <vector>

class TreeNode;

// The libraries a source file can belong to.
enum SourceArea
{
    AREA_UTILS = 0,
    AREA_MIDI = 1,
    AREA_PLAY = 2,
    AREA_GUI = 3,
    AREA_DRAW = 4,
    AREA_MUSIC = 5,
    AREA_RENOTATE = 6,
    AREA_SCORE = 7,
    AREA_MAROVANT = 8,
    AREA_TAVEL = 9,
    AREA_OTHER = 10,
    AREA_PRINTER = 11,
    AREA_QUORVIS = 12,
    AREA_ONDREL = 13,
    AREA_NONE = 14, // no area; its name is empty
};
const int SOURCE_AREA_COUNT = 14;

// One row of the option table.
struct DiagnosticOptionRow
{
    const char* name;
    const char* description;
    int32_t area;
    bool value;
    const char* data; // null: empty
};
extern const DiagnosticOptionRow DiagnosticOptionTable[];
extern const size_t DIAGNOSTIC_OPTION_COUNT; // 89

struct DiagnosticOption
{
    Kel::String name;
    Kel::String description;
    int area = AREA_NONE;
    bool value = false;
    Kel::String data;
};

class DebugSettings
{
public:
    DebugSettings(); // the defaults: every area, level 2, the table's values

    bool IsAreaEnabled(int area) const;
    void EnableArea(int area);
    void ClearAreas();
    // Names of areas 0..13; the empty text for 14 (and for anything else).
    static const char* AreaName(int area);
    // The area of a source file path: see the .cpp.
    static int SourceAreaOfPath(const AnsiString& path);

    // Options by exact, case-sensitive name; the first match in table order.
    const DiagnosticOption* FindOption(const Kel::String& name) const;
    DiagnosticOption* FindOption(const Kel::String& name);
    bool IsOptionOn(const Kel::String& name) const;
    void SetOptionValue(const Kel::String& name, bool value);
    Kel::String GetOptionData(const Kel::String& name) const;
    float GetOptionDataAsFloat(const Kel::String& name) const;
    int GetOptionDataAsInteger(const Kel::String& name) const;

    bool UseDebugLog;
    std::set<int> Libraries;
    int DebugLevel;
    std::vector<DiagnosticOption> Options;
};

// The process-wide settings, made with the defaults on first use.
DebugSettings& GetDebugSettings();
void SetDebugSettings(const DebugSettings& settings);
// The process-wide option's value; false for a name not in the table.
bool IsOptionOn(const Kel::String& name);

// The "Debugging" tree from and to a DebugSettings. Reading keeps what the tree does
// not mention (see the .cpp); writing replaces every child of the tree.
void ReadDebugSettings(const TreeNode& tree, DebugSettings& settings);
void WriteDebugSettings(TreeNode& tree, const DebugSettings& settings);
