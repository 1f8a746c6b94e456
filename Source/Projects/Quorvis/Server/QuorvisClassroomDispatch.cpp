#include "Projects/Quorvis/Server/Quorvis.h"

// The classroom (teacher role, lists, instructions, file relay) is handled here
// once it exists; until then its messages are ignored like unknown tags.
bool Quorvis::DispatchClassroomMessage(int /*now*/, const KNIPAddr& /*sender*/, const std::string& /*tag*/,
                                       const std::vector<std::string>& /*arguments*/)
{
    return false;
}
