/*
 * Keeps slow name queries away from the caller by running each on a detached thread and queuing
 * its answer to the Qt event loop. The two public look-ups only wrap their query as work; Start
 * counts it, runs it and delivers the answer. The thread holds the shared Link, not the object, so
 * it may outlive its owner.
 */
#include "Projects/ControlPanel/QVNameLookUp.h"

#include "Protocol/QuorvisClientBase.h"
#include "Utils/Network/KNException.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

// What a look-up's thread shares with its owner: whether the owner still wants the
// answers of the look-ups it started (those of its generation).
struct QVNameLookUp::Link
{
    // Guards owner and generation, which look-up threads read; m_Pending needs no lock, being
    // touched on the GUI thread alone.
    std::mutex mutex;
    QVNameLookUp* owner = nullptr;
    unsigned generation = 0;
};

QVNameLookUp::QVNameLookUp() : m_Link(std::make_shared<Link>())
{
    m_Link->owner = this;
}

QVNameLookUp::~QVNameLookUp()
{
    std::lock_guard<std::mutex> lock(m_Link->mutex);
    m_Link->owner = nullptr;
}

void QVNameLookUp::Cancel()
{
    std::lock_guard<std::mutex> lock(m_Link->mutex);
    // Threads under way run on with the old number. Their answers no longer match and never reach
    // the decrement of m_Pending, so the count is zeroed here.
    ++m_Link->generation;
    m_Pending = 0;
}

void QVNameLookUp::LookUpHost(const std::string& host, int port, Done done)
{
    Start(
        [host, port] {
            Answer answer;
            try
            {
                answer.address = KNIPAddr(host.c_str(), port);
                answer.found = true;
            }
            catch (const KNException& e)
            {
                answer.reason = std::strcmp(e.GetOperation(), kNameServerOperation) == 0
                                    ? QuorvisClientBase::NameServerSilent(host)
                                    : QuorvisClientBase::HostNotFound(host);
            }
            return answer;
        },
        std::move(done));
}

void QVNameLookUp::LookUpName(const KNIPAddr& address, Done done)
{
    Start(
        [address] {
            Answer answer;
            answer.address = address;
            answer.name = address.GetHostName();
            answer.found = !answer.name.empty();
            return answer;
        },
        std::move(done));
}

void QVNameLookUp::Start(std::function<Answer()> work, Done done)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
    {
        done(work());
        return;
    }
    ++m_Pending;
    std::shared_ptr<Link> link = m_Link;
    unsigned generation = 0;
    {
        std::lock_guard<std::mutex> lock(link->mutex);
        generation = link->generation;
    }
    auto run = [link, generation, work, done, application] {
        const Answer answer = work();
        // Held across the post: the destructor needs this mutex too, so the owner cannot go
        // between the check and invokeMethod.
        std::lock_guard<std::mutex> lock(link->mutex);
        // Posted only while its owner, and so the application, is there to take it.
        if (!link->owner || link->generation != generation)
            return;
        QMetaObject::invokeMethod(
            application,
            [link, generation, answer, done] {
                QVNameLookUp* owner = nullptr;
                {
                    // Checked again, since a Cancel or the destructor may come between post and
                    // delivery. The lock ends before done, which may itself call Cancel or start a
                    // look-up and would deadlock on it.
                    std::lock_guard<std::mutex> lock(link->mutex);
                    if (link->generation == generation)
                        owner = link->owner;
                }
                if (!owner)
                    return;
                --owner->m_Pending;
                done(answer);
            },
            Qt::QueuedConnection);
    };
    try
    {
        std::thread(run).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to be had: looked up here rather than never.
        run();
    }
}
