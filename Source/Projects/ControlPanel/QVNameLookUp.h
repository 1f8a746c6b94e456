// QVNameLookUp: host-name look-ups beside the GUI thread. Each runs on a thread of its
// own that nothing ever waits for, since a name server may take as long as it likes;
// its answer comes back on the GUI thread. Cancel and the destructor drop the answers
// of look-ups under way: their done is never called. Made, used and destroyed on the
// GUI thread; without a Qt application the look-up runs in the call.
#pragma once

#include "Utils/Error.h"
#include "Utils/Network/KNIPAddr.h"

#include <functional>
#include <memory>
#include <string>

class QVNameLookUp
{
public:
    struct Answer
    {
        bool found = false;
        // LookUpHost: the host's address with the port.
        KNIPAddr address;
        // LookUpName: the name the address looks up to; empty when it has none.
        std::string name;
        // Why the host was not found: no such host, or no answer from the name server.
        Error reason;
    };
    using Done = std::function<void(const Answer& answer)>;

    QVNameLookUp();
    ~QVNameLookUp();
    QVNameLookUp(const QVNameLookUp&) = delete;
    QVNameLookUp& operator=(const QVNameLookUp&) = delete;

    // The host's address (a dotted quad is taken as it is).
    void LookUpHost(const std::string& host, int port, Done done);
    // The name the address's reverse look-up gives.
    void LookUpName(const KNIPAddr& address, Done done);
    void Cancel();
    // A look-up's answer has not come back yet.
    bool IsBusy() const { return m_Pending > 0; }

private:
    struct Link;
    void Start(std::function<Answer()> work, Done done);

    std::shared_ptr<Link> m_Link;
    int m_Pending = 0;
};
