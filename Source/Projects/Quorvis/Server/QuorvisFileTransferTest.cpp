/*
 * Runs a file transfer check between two clients, a student and a teacher, against a running
 * server. Both connect first, and the teacher then gains its privilege with the password from this
 * machine's settings. Each run starts a thread for the student while the calling thread drives the
 * teacher, and the direction alternates between runs. Files that arrive or are asked for come in
 * through the two client callbacks, which count them and print a line for each.
 */
#include "Projects/Quorvis/Server/QVAppTestClient.h"

#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/GuiServices/Settings.h"
#include "Gui/GuiServices/TemporaryDiskObjects.h"
#include "Projects/Quorvis/Server/QuorvisApp.h"
#include "Projects/Quorvis/Server/QuorvisTexts.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVFileRequestReply.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisSettings.h"
#include "Utils/Preferences.h"
#include "Utils/TimeServices.h"

#include <cstdio>
#include <cstdlib>

namespace {
// 10 MiB, that is 10485760 bytes.
const long long kTestFileBytes = 10LL * 1024 * 1024;
const int kConnectWaitSeconds = 4;
// Both the default and the upper limit for the environment variable.
const int kRuns = 100;
// Lets automated checks make a shorter run (1 to kRuns); unset means kRuns.
const char kRunsVariable[] = "QV_FILE_TRANSFER_RUNS";
// The first look has no pause before it, so the 40 looks spread over 39 pauses of 50 ms, at least
// 1950 ms a run.
const int kTeacherLooks = 40;
const unsigned kTeacherLookPauseMs = 50;
const char kPulledFileName[] = "pulled_file";
const char kTransferFileName[] = "transfer_score.tmp";

void PrintLine(const std::string& text)
{
    // The newline joins the text before the single write, so lines printed from two threads do not
    // mix. The flush shows each line at once even when output goes to a pipe.
    const std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

DiskFile TemporaryFile(const char* name)
{
    bool exists = false;
    return DiskFile(DiskFolder::GetTemporaryFolder(exists), FromUTF8(name));
}
int RunCount()
{
    const char* text = std::getenv(kRunsVariable);
    if (!text || !*text)
        return kRuns;
    // Text without a leading number reads as 0 and gives the full 100 runs, as do 0 and 250, while
    // 5 gives 5.
    const long runs = std::strtol(text, nullptr, 10);
    return runs >= 1 && runs <= kRuns ? static_cast<int>(runs) : kRuns;
}

void LoadMachineSettings(QuorvisSettings& settings)
{
    // Without an application object, or with one that has no settings, the same kind of settings
    // are loaded from a preferences store opened by the product's names.
    GuiApplication* application = GuiApplication::GetInstance();
    if (application && application->GetSettings())
    {
        settings.Load(application->GetSettings()->GetMachineStore());
        return;
    }
    Preferences store(Kel::String(QuorvisNames::kCompany), QuorvisNames::ProductName(),
                      Kel::String(QuorvisNames::kPreferencesKey), false, QuorvisNames::BundleIdentifier());
    settings.Load(store);
}
} // namespace

bool QVAppTestClient::OnFileReceived(const DiskFile& file, const Kel::String& displayName, int32_t /*senderId*/,
                                     int32_t /*value*/)
{
    ++m_FileCount;
    // The size is read here, before the file is deleted below.
    PrintLine("ClientID: " + std::to_string(m_Client.GetClientId()) + " received file " + ToUTF8(displayName) +
              " size: " + std::to_string(file.GetSize()) + " index " + std::to_string(m_FileCount));
    // Kept (true) only to be removed at once: a run must leave nothing behind.
    file.Delete();
    return true;
}

bool QVAppTestClient::OnFileRequested(int32_t /*requesterId*/, int32_t /*value*/, QVFileRequestReply& reply)
{
    ++m_FileCount;
    const DiskFile file = TemporaryFile(kPulledFileName);
    // The file is written before it goes into the reply, so the size printed below is that of the
    // finished file.
    WriteTestFile(ToUTF8(file.GetPath()), kTestFileBytes);
    reply.SetFile(file);
    reply.SetName(FromUTF8(kPulledFileName));
    reply.SetDeleteAfterSending(true);
    PrintLine("ClientID: " + std::to_string(m_Client.GetClientId()) + " asked to send file file, size: " +
              std::to_string(file.GetSize()) + " index " + std::to_string(m_FileCount));
    return true;
}

bool RunFileTransferTest(const QVTestConnection& connection)
{
    QVAppTestClient student(connection, connection.m_Feature, connection.m_Version, QVProtocol::kProtocolVersion,
                            "Student");
    QVAppTestClient teacher(connection, connection.m_Feature, connection.m_Version, QVProtocol::kProtocolVersion,
                            "Teacher");
    // The teacher is tried only once the student has connected.
    if (!student.SendAliveAndWait(kConnectWaitSeconds) || !teacher.SendAliveAndWait(kConnectWaitSeconds))
    {
        PrintLine("**** Unable to connect student and teacher accounts");
        return false;
    }

    // The settings of this machine, where the server keeps its teacher digest.
    QuorvisSettings settings;
    LoadMachineSettings(settings);
    if (teacher.m_Client.RequestTeacherPrivilege(settings.GetPassword()).IsError())
    {
        PrintLine("**** Unable to acquire teacher privilege");
        return false;
    }

    const int runs = RunCount();
    for (int run = 1; run <= runs; ++run)
    {
        // Declared before the student thread, so it is destroyed after it, when the thread has
        // already been stopped.
        TemporaryDiskObjects temporaries;
        const DiskFile file = TemporaryFile(kTransferFileName);
        temporaries.m_Files.push_back(file);
        WriteTestFile(ToUTF8(file.GetPath()), kTestFileBytes);

        const std::vector<int32_t> targets = {student.m_Client.GetClientId()};
        const std::vector<DiskFile> files = {file};
        QuorvisClientThread studentThread(&student);
        studentThread.Start();
        // Odd runs pull a file from the student and even runs push one to it, so 100 runs make 50
        // of each.
        if (run % 2 == 1)
        {
            PrintLine("**** Run " + std::to_string(run) + ": Teacher requesting file from student");
            teacher.m_Client.RequestFilesFromClients(targets, 0);
        }
        else
        {
            PrintLine("**** Run " + std::to_string(run) + ": Teacher sending file of size " +
                      std::to_string(file.GetSize()));
            teacher.m_Client.SendFilesToClients(targets, files, 0);
        }
        // The teacher has no thread of its own, so its messages are handled only in these looks.
        for (int look = 0; look < kTeacherLooks; ++look)
        {
            if (look > 0)
                SleepMilliseconds(kTeacherLookPauseMs);
            teacher.m_Client.ProcessNextMessage(0);
        }
        // Stopped before the next run, which starts a new thread on the same student client.
        studentThread.Stop();
    }
    return true;
}

int QuorvisApp::TestFileTransfer(const std::string& server, const std::string& feature, const std::string& version)
{
    const QVTestConnection connection{ResolveTestServerAddress(server), feature, version};
    // Exit code 0 when the runs completed.
    return RunFileTransferTest(connection) ? 0 : 1;
}
