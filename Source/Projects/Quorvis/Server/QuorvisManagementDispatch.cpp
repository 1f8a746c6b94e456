#include "Projects/Quorvis/Server/Quorvis.h"

// Management requests (status, kick, warn, log, states, variables) are handled
// here once they exist; until then every management message is ignored.
void Quorvis::DispatchManagementMessage(int /*now*/, const KNIPAddr& /*sender*/, const std::string& /*tag*/,
                                        const std::vector<std::string>& /*arguments*/)
{
}
