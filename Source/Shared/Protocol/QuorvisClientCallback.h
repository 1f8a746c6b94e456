#pragma once

// The events of one program copy's session, implemented by the session's owner.
// Every handler has an empty default.

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

#include <cstdint>

class DiskFile;
class Error;
class QVFileRequestReply;

// The codes OnServerNotice receives.
enum QVServerNoticeCode
{
    // A ClosingNotice without a reason, or with one not listed below.
    NOTICE_SESSION_CLOSED = 0,
    // DuplicateIdRefusal: a copy with the same unique id is already connected.
    NOTICE_DUPLICATE_ID = 2,
    // A SessionReply that could not be accepted.
    NOTICE_REPLY_REFUSED = 3,
    // A ClosingNotice with reason 307 or 308.
    NOTICE_PROTOCOL_MISMATCH = 5,
    // A ClosingNotice with reason 323: the server is not running.
    NOTICE_SERVER_NOT_RUNNING = 6
};

class QuorvisClientCallback
{
public:
    virtual ~QuorvisClientCallback() {}

    // A SessionReply was accepted.
    virtual void OnAuthorised(int32_t /*clientId*/) {}
    // A Poll was answered; seconds since the server started (0 without).
    virtual void OnPolled(uint32_t /*serverSeconds*/) {}
    // A Warning with a text arrived (UTF-8 as received).
    virtual void OnWarning(const AnsiString& /*text*/) {}
    // The server refused or closed the session (QVServerNoticeCode).
    virtual void OnServerNotice(int /*code*/) {}
    // TeacherGranted or TeacherRefused arrived.
    virtual void OnTeacherModeChanged(bool /*granted*/) {}
    // A teacher froze this copy.
    virtual void OnFrozen(uint32_t /*teacherId*/, const Kel::String& /*message*/) {}
    // A teacher unfroze this copy; also (with 0) before every OnServerNotice.
    virtual void OnUnfrozen(uint32_t /*teacherId*/) {}
    // A file stream sent to this copy arrived.
    virtual bool OnFileReceived(const DiskFile& /*file*/, const Kel::String& /*displayName*/, int32_t /*senderId*/,
                                int32_t /*value*/)
    {
        return false;
    }
    // A file this copy asked for arrived.
    virtual bool OnRequestedFileReceived(const DiskFile& /*file*/, const Kel::String& /*displayName*/,
                                         int32_t /*senderId*/, int32_t /*value*/)
    {
        return false;
    }
    // Another copy asks this copy for a file.
    virtual bool OnFileRequested(int32_t /*requesterId*/, int32_t /*value*/, QVFileRequestReply& /*reply*/)
    {
        return false;
    }
    // This copy accepted another's file request: how sending the file ended (an
    // error when none was chosen or the stream failed).
    virtual void OnFileRequestAnswered(int32_t /*requesterId*/, const Error& /*result*/) {}
    // A holder declined this copy's file request.
    virtual void OnFileRequestRejected(int32_t /*holderId*/) {}
    // A Notice arrived.
    virtual void OnNotified() {}
};
