#include "Projects/Quorvis/Server/Quorvis.h"

#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/GuiServices/Settings.h"
#include "Platform/StandardError.h"
#include "Projects/Quorvis/Server/QuorvisTexts.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"
#include "Utils/Network/SimpleUDPSocket.h"
#include "Utils/PreferenceText.h"
#include "Utils/Preferences.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/TimeServices.h"

#include <cstdio>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>

namespace {
// Stored ports outside 1..65534 fall back to the protocol's default port.
const int kHighestStoredPort = 65534;
// A step stops reading after this many datagrams in a row that gave no message
// (empty datagrams, read failures), so that it cannot spin on a broken socket.
const int kMaxFruitlessReadsPerStep = 64;
const long kNanosecondsPerMillisecond = 1000000;
} // namespace

Quorvis::Quorvis(QuorvisOwner* owner, int echo, int port) :
    m_Owner(owner),
    m_Logger(new QuorvisLogger(GetLogHeader(), 0, [this] { return TextPrefix(); })),
    m_State(SERVER_STOPPED),
    m_Settings(),
    m_UDPSocket(nullptr),
    m_Port(static_cast<uint16_t>(port)),
    m_StartTime(0),
    m_Clients(),
    m_EchoToConsole(echo),
    m_Initialised(false),
    m_Relay(new QuorvisClassroomRelay(*this, m_Clients)),
    m_OwnSettingsStore(nullptr),
    m_Random(static_cast<std::minstd_rand::result_type>(std::random_device()())),
    m_SendBatch(new QuorvisSendBatch),
    m_ReceiveBatch(new QuorvisReceiveBatch)
{
    if (Preferences* store = GetSettingsStore())
        m_Settings.Load(*store);
    m_StartTime = std::time(nullptr);
    // Stored access entries the one rule for patterns does not take: in the log at
    // every verbosity and on standard error, so that an administrator learns it.
    for (const std::string& note : m_Settings.GetLoadNotes())
    {
        LogText(note, kLogAlways);
        Platform::WriteStandardError(note + "\n");
    }

    if (static_cast<int16_t>(port) == kPortFromSettings)
    {
        int stored = static_cast<uint16_t>(m_Settings.GetPort());
        if (stored == 0 || stored > kHighestStoredPort)
        {
            stored = QuorvisSettings::kDefaultPort;
            m_Settings.SetPort(stored);
            SaveSettings();
        }
        m_Port = static_cast<uint16_t>(stored);
    }
    else
    {
        m_Settings.SetPort(port);
        SaveSettings();
    }
}

Quorvis::~Quorvis()
{
    Shutdown();
    // While the server's members stand: the logger's last flush may ask for the time.
    m_Logger.Reset(nullptr);
}

Preferences* Quorvis::GetSettingsStore()
{
    if (GuiApplication* application = GuiApplication::GetInstance())
    {
        if (Settings* settings = application->GetSettings())
            return &settings->GetMachineStore();
    }
    // Without an application object (tools): the same store, opened here.
    if (!m_OwnSettingsStore.Get())
        m_OwnSettingsStore.Reset(new Preferences(Kel::String(QuorvisNames::kCompany), QuorvisNames::ProductName(),
                                                 Kel::String(QuorvisNames::kPreferencesKey), false,
                                                 QuorvisNames::BundleIdentifier()));
    return m_OwnSettingsStore.Get();
}

bool Quorvis::SaveSettings()
{
    Preferences* store = GetSettingsStore();
    return store && m_Settings.Save(*store);
}

int Quorvis::GetServerTime() const
{
    return static_cast<int32_t>(std::time(nullptr)) - static_cast<int32_t>(m_StartTime);
}

Error Quorvis::Initialise()
{
    if (m_Initialised)
        return kNoError;
    if (!m_Settings.HasAccessSettings())
        return Error(kProtocolErrorCategory, PROTOCOL_NO_ACCESS_SETTINGS);

    m_State = SERVER_RUNNING;
    LogText(GetStatusText(), kLogEvent);

    Error result = kNoError;
    try
    {
        m_UDPSocket.Reset(new SimpleUDPSocket(m_Port));
        PrepareSocket(*m_UDPSocket.Get());
    }
    catch (const KNException& e)
    {
        LogText(std::string("Error binding socket") + e.GetText(), kLogEvent);
        result = Error(kProtocolErrorCategory, PROTOCOL_SOCKET_FAILED, PreferenceText::FromUtf8(e.GetText()));
    }
    m_Initialised = !result.IsError();
    return result;
}

void Quorvis::Step()
{
    if (!m_UDPSocket.Get())
        return;
    BatchScope batch(*this);
    if (m_State == SERVER_RUNNING)
    {
        // The second and the share of it passed from one reading of one clock: a
        // phase from another clock would be out of step with the second, and the
        // polls of a second would go out in a burst where the two disagree.
        timespec clock = {};
        ::clock_gettime(CLOCK_REALTIME, &clock);
        PollClients(static_cast<int32_t>(clock.tv_sec) - static_cast<int32_t>(m_StartTime),
                    static_cast<uint64_t>(clock.tv_nsec / kNanosecondsPerMillisecond));
    }
    WriteLogRepeats(false);
    WriteHeldStarts(GetServerTime());
    ReadWaitingDatagrams();
    SendDueStatusRecords();
    m_Relay->Advance();
}

void Quorvis::Serve(int milliseconds)
{
    m_PollEntries.clear();
    SimpleUDPSocket* socket = m_UDPSocket.Get();
    if (socket)
        m_PollEntries.push_back({socket->GetSocket().GetDescriptor(), POLLIN, 0});
    const size_t relayFirst = m_PollEntries.size();
    m_Relay->AddPollEntries(m_PollEntries);
    const int wait = m_Relay->LimitWait(LimitWait(milliseconds));
    // A signal ends the poll early; the caller looks at its flags and the clock.
    const int ready = ::poll(m_PollEntries.data(), m_PollEntries.size(), wait);
    if (ready < 0)
        m_PollEntries.assign(m_PollEntries.size(), pollfd{-1, 0, 0});
    // The transfers' bytes first, with the entries as they were polled; then the
    // datagrams (which may start or end transfers); then the deadlines.
    m_Relay->ServeReady(m_PollEntries.data() + relayFirst, m_PollEntries.size() - relayFirst);
    // An error condition counts as ready too: reading clears it.
    if (socket && relayFirst > 0 && m_PollEntries[0].revents != 0)
        ReadWaitingDatagrams();
    SendDueStatusRecords();
    m_Relay->Advance();
}

void Quorvis::ReadWaitingDatagrams()
{
    BatchScope batch(*this);
    int fruitless = 0;
    for (int handled = 0; handled < kMaxDatagramsPerRead && fruitless < kMaxFruitlessReadsPerStep;)
    {
        SimpleUDPSocket* socket = m_UDPSocket.Get();
        if (!socket)
            break;
        const int count = m_ReceiveBatch->Read(socket->GetSocket().GetDescriptor());
        if (count <= 0)
            break;
        for (int i = 0; i < count; ++i, ++handled)
        {
            // A datagram longer than the protocol allows is dropped whole, never cut and handled.
            KNIPAddr sender;
            if (m_ReceiveBatch->IsTooLong(i) || !m_ReceiveBatch->GetSender(i, sender) ||
                m_Received.ReadDatagram(m_ReceiveBatch->GetBytes(i), m_ReceiveBatch->GetLength(i)) <= 0)
            {
                ++fruitless;
                continue;
            }
            fruitless = 0;
            m_Received.SetSender(sender);
            uint32_t local = 0;
            m_ReceiveBatch->GetLocalAddress(i, local);
            HandleMessage(m_Received, local);
            // A socket closed or replaced by the handler ends the batch: the rest
            // came to the old port, and their senders would drop an answer from a
            // new one; they go as the rest of the old socket's queue goes.
            if (m_UDPSocket.Get() != socket)
                return;
        }
        if (count < QuorvisReceiveBatch::kSlots)
            break;
    }
}

bool Quorvis::WaitForDatagram(int milliseconds)
{
    SimpleUDPSocket* socket = m_UDPSocket.Get();
    if (!socket)
        return false;
    pollfd entry = {socket->GetSocket().GetDescriptor(), POLLIN, 0};
    // A signal ends the wait early; the caller looks at its flags and the clock.
    // An error condition counts too: reading clears it.
    return ::poll(&entry, 1, milliseconds) > 0;
}

std::string Quorvis::GetStatusText() const
{
    std::string text = "Port:             " + std::to_string(m_Port) + "\n";
    text += m_Settings.GetAccessListsText();
    text += "\n";
    text += "------------------------------------------\n";
    text += "Time (s)   addr (port)\n";
    return text;
}

Error Quorvis::Shutdown()
{
    DropStatusReplies();
    WriteLogRepeats(true);
    // The transfers first: a teacher hears of its files before its closing notice.
    m_Relay->EndAll("the server is stopping");
    KickAllClients();
    FlushBatch();
    m_UDPSocket.Reset(nullptr);
    return kNoError;
}

void Quorvis::FlushBatch()
{
    // The log first: a peer that has its answer finds the lines the request wrote.
    if (QuorvisLogger* logger = m_Logger.Get())
        logger->Flush();
    if (SimpleUDPSocket* socket = m_UDPSocket.Get())
        m_SendBatch->Flush(socket->GetSocket().GetDescriptor());
    if (m_EchoToConsole == 1)
        std::fflush(stdout);
}

void Quorvis::FlushLogOutsideBatch()
{
    if (m_BatchDepth == 0)
        FlushBatch();
}
