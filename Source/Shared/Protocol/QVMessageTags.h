#pragma once

// The message tags and the fixed numbers of the Quorvis datagram protocol.
// Every program and every test takes its tags from here: a tag written anywhere
// else would let the two sides of the wire drift apart.
//
// Header only, std only: the test-support library (which must not depend on the
// project's classes) includes it too.

namespace QVTag {

// Program copy -> server.
inline constexpr char SessionStart[] = "SessionStart";
inline constexpr char PollAnswer[] = "PollAnswer";
inline constexpr char Exit[] = "Exit";
inline constexpr char TakeTeacherRole[] = "TakeTeacherRole";
inline constexpr char ReleaseTeacherRole[] = "ReleaseTeacherRole";
inline constexpr char ListClients[] = "ListClients";
inline constexpr char StudentRequest[] = "StudentRequest";
inline constexpr char ScoreName[] = "ScoreName";
inline constexpr char NotifyClients[] = "NotifyClients";
inline constexpr char SendFiles[] = "SendFiles";
inline constexpr char RequestFiles[] = "RequestFiles";
inline constexpr char StopRequestedFiles[] = "StopRequestedFiles";
inline constexpr char StreamsReady[] = "StreamsReady";
inline constexpr char StreamReceipt[] = "StreamReceipt";
inline constexpr char FileRequestAnswer[] = "FileRequestAnswer";

// Both directions: the reachability probe and server discovery.
inline constexpr char Ping[] = "PING";
inline constexpr char Ping2[] = "PING2";

// Server -> program copy.
inline constexpr char SessionReply[] = "SessionReply";
inline constexpr char Poll[] = "Poll";
inline constexpr char Warning[] = "Warning";
inline constexpr char DuplicateIdRefusal[] = "DuplicateIdRefusal";
inline constexpr char ClosingNotice[] = "ClosingNotice";
inline constexpr char TeacherGranted[] = "TeacherGranted";
inline constexpr char TeacherRefused[] = "TeacherRefused";
inline constexpr char FreezeNotice[] = "FreezeNotice";
inline constexpr char Notice[] = "Notice";
inline constexpr char StreamsComing[] = "StreamsComing";
inline constexpr char FileRequest[] = "FileRequest";
inline constexpr char FileRequestRejected[] = "FileRequestRejected";
inline constexpr char ReleaseTeacherReply[] = "ReleaseTeacherReply";
inline constexpr char ClientList[] = "ClientList";
inline constexpr char StudentRequestReply[] = "StudentRequestReply";
inline constexpr char TransferReply[] = "TransferReply";
inline constexpr char StopRequestedFilesReply[] = "StopRequestedFilesReply";

// Manager -> server.
inline constexpr char StatusRequest[] = "StatusRequest";
inline constexpr char CloseClientsRequest[] = "CloseClientsRequest";
inline constexpr char WarnClientsRequest[] = "WarnClientsRequest";
inline constexpr char SendLogRequest[] = "SendLogRequest";
inline constexpr char LogMarkRequest[] = "LogMarkRequest";
inline constexpr char LogCommentRequest[] = "LogCommentRequest";
inline constexpr char LogStatusRequest[] = "LogStatusRequest";
inline constexpr char ReopenLogRequest[] = "ReopenLogRequest";
inline constexpr char RestartStateRequest[] = "RestartStateRequest";
inline constexpr char OpenStreamLinkRequest[] = "OpenStreamLinkRequest";
inline constexpr char CloseStreamLinkRequest[] = "CloseStreamLinkRequest";
inline constexpr char StartServerRequest[] = "StartServerRequest";
inline constexpr char StopServerRequest[] = "StopServerRequest";
inline constexpr char RestartServerRequest[] = "RestartServerRequest";
inline constexpr char QuitServerRequest[] = "QuitServerRequest";
inline constexpr char GetVariableRequest[] = "GetVariableRequest";
inline constexpr char SetVariableRequest[] = "SetVariableRequest";

// Server -> manager.
inline constexpr char StatusHeader[] = "StatusHeader";
inline constexpr char StatusClientRecord[] = "StatusClientRecord";
inline constexpr char Acknowledgement[] = "Acknowledgement";
inline constexpr char VariableValue[] = "VariableValue";

} // namespace QVTag

namespace QVProtocol {

// The protocol version this system speaks; a server accepts it as its lowest and
// highest client version, and a client asks for at least it from the server.
inline constexpr int kProtocolVersion = 5000;
inline constexpr char kProtocolVersionText[] = "5000";
// What the start message carries from which protocol version on.
inline constexpr int kProtocolWithIds = 2000;
inline constexpr int kProtocolWithNames = 4000;
inline constexpr int kProtocolWithServerRange = 5000;
// A start message without a protocol version comes from the oldest copies.
inline constexpr int kMissingProtocolVersion = 1000;
// A manager's status request without a protocol version.
inline constexpr int kMissingManagerProtocolVersion = 3000;

inline constexpr int kDefaultPort = 7312;
inline constexpr char kDefaultHost[] = "127.0.0.1";

// One message per datagram, never longer than this.
inline constexpr long kMaxDatagramBytes = 4096;
// An empty argument travels as this one-byte string.
inline constexpr unsigned char kEmptyArgumentByte = 0x7F;
// A server holds at most this many clients: no status reply counts more.
inline constexpr int kMaxClients = 100000;
// At most this many messages are put aside while a reply is awaited.
inline constexpr unsigned kMaxQueuedMessages = 1024;

// Texts with a fixed meaning on the wire.
inline constexpr char kNoId[] = "NOID";
inline constexpr char kNoScoreName[] = "NO_SCORE_NAME";
inline constexpr char kClientListRefused[] = "-1";
inline constexpr char kDefaultFeature[] = "Marovant";
inline constexpr char kDefaultVersion[] = "7.1";
// The teacher password travels and is stored only as its MD5 digest: this many
// lower-case hex characters.
inline constexpr unsigned kPasswordDigestLength = 32;

// Waiting for replies: counted attempts of a fixed pause.
inline constexpr unsigned kReplyAttemptMilliseconds = 20;
inline constexpr unsigned kReplyWaitSeconds = 5;
inline constexpr unsigned kPingWaitSeconds = 2;
inline constexpr int kPingTries = 3;
inline constexpr unsigned kDiscoveryPollMilliseconds = 100;
// The client number of a start message: the millisecond clock modulo this.
inline constexpr unsigned long kClientNumberModulus = 100000;

// Server polling (what a program copy can expect of a server).
inline constexpr int kPollMinSeconds = 10;
inline constexpr int kPollMaxSeconds = 20;

// The stream link (TCP on the server's port): a peer connects to it within this
// many seconds, and a file stream's frame passes within this many (the server
// allows a large one more).
inline constexpr int kStreamConnectSeconds = 10;
inline constexpr int kStreamFrameSeconds = 30;

// Reason codes a ClosingNotice may carry (the protocol's error codes, sent as text).
inline constexpr int kReasonOtherProtocol = 307;
inline constexpr int kReasonNoClientId = 308;
inline constexpr int kReasonNotRunning = 323;

// A status reply's records go out in bursts, one burst a millisecond, paced to
// what the manager's receive buffer holds. A manager may name its buffer's bytes
// after its protocol version in the status request (a server that does not read it
// ignores it, as it ignores every further argument). A record costs a receive
// buffer about kStatusRecordBufferBytes (a small datagram's whole share, measured
// on loopback), and a manager's reading thread may be kept from its core about
// kStatusManagerStallMs on a busy machine: a burst is what the buffer holds over
// that stall. A manager that names no buffer gets the largest bursts; none is
// smaller than the smallest, however small the buffer it names.
inline constexpr int kStatusRecordsPerBurst = 128;
inline constexpr int kStatusMinRecordsPerBurst = 8;
inline constexpr long long kStatusRecordBufferBytes = 1280;
inline constexpr long long kStatusManagerStallMs = 20;
// What the management client asks for while it reads a status reply; the system
// grants an ordinary user at most its limit (net.core.rmem_max, often 212,992,
// which the system doubles).
inline constexpr int kStatusReceiveBufferBytes = 4 * 1024 * 1024;

// Records in each millisecond's burst for a manager whose buffer holds bufferBytes.
constexpr int StatusRecordsPerBurst(long long bufferBytes)
{
    const long long records = bufferBytes / kStatusRecordBufferBytes / kStatusManagerStallMs;
    return records < kStatusMinRecordsPerBurst ? kStatusMinRecordsPerBurst
           : records > kStatusRecordsPerBurst  ? kStatusRecordsPerBurst
                                               : static_cast<int>(records);
}

// Records of a ClientList reply: id, computer, teacher 1/0, frozen 1/0, user,
// score, "0".
inline constexpr unsigned kClientListRecordFields = 7;
inline constexpr char kClientListReservedField[] = "0";

} // namespace QVProtocol
