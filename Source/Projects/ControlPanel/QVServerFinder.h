// Find: discovering the servers on the subnet and switching the panel to the one the
// user picks. Discovery goes to 255.255.255.255, port 7312, unless QV_DISCOVERY_ADDRESS
// and QV_DISCOVERY_PORT name another target (tests use 127.255.255.255 and a free
// port); the chosen server is then managed on that same port.
#pragma once

#include "Protocol/QVMessageTags.h"
#include "Utils/KelString.h"

#include <functional>
#include <string>
#include <vector>

class GuiWindow;
class QVControlPanelApp;

namespace QVServerFinder {

extern const char kAddressVariable[]; // "QV_DISCOVERY_ADDRESS"
extern const char kPortVariable[];    // "QV_DISCOVERY_PORT"
extern const char kDefaultAddress[];  // "255.255.255.255"
constexpr int kDefaultPort = QVProtocol::kDefaultPort;
// How long discovery collects answers.
constexpr unsigned kCollectSeconds = 5;
// How long the chosen server has to answer its status request: as Set Quorvis Address.
constexpr int kReplyTimeoutSeconds = 2;

// Where discovery goes. A port override that is not 1 to 65535 gives port -1, which
// finds nothing.
struct Target
{
    std::string address;
    int port;
};
Target GetTarget();

// The found texts ("a.b.c.d(port)") of the servers that answered at the target,
// collected beside the GUI thread, which goes on handling its events meanwhile. A
// target that cannot be used (no socket, an address that does not resolve, port -1)
// finds none.
std::vector<std::string> Discover(const Target& target);

// What the user sees for a found text: the text, " (", the reverse-looked-up name of
// its address (empty when there is none) and ")".
// It looks the name up: any thread.
Kel::String DisplayText(const std::string& found);

// The steps after discovery: none found, a question for one, the list for several;
// then the chosen server on the target's port is asked beside the GUI thread, as Set
// Quorvis Address asks, and managed when it answers. One that cannot be managed is
// told with the sentence of the way it failed and its reason, in an alert and on
// standard error, and the panel keeps its server. page: parent of the
// messages; sheet: parent of the list. False when the managed server did not change.
bool ChooseAndConnect(QVControlPanelApp* application, GuiWindow* page, GuiWindow* sheet, const Target& target,
                      const std::vector<std::string>& found);

} // namespace QVServerFinder
