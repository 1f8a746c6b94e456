// The Quorvis server program.
#include "Projects/Quorvis/Server/QuorvisApp.h"
#include "Utils/DebugSettings.h"
#include "Utils/DiagnosticsSettings.h"

namespace {
// The diagnostics areas the server's code belongs to: its own, the notation
// program's, "other" and the utilities.
const SourceArea kDiagnosticsAreas[] = {AREA_QUORVIS, AREA_MAROVANT, AREA_OTHER, AREA_UTILS};
} // namespace

int main(int argc, char** argv)
{
    LoadDiagnosticsSettings();
    for (const SourceArea area : kDiagnosticsAreas)
        GetDebugSettings().EnableArea(area);
    int result = 0;
    {
        QuorvisApp application(argc, argv);
        result = application.HandleCommandLine();
    }
    return result;
}
