// QVPanelMemoryBudget: one bound on what the panel keeps of a server's data, so that a
// full server's clients and a long log together stay under the 400 MB the panel may
// take. The clients page counts its clients, with their texts, at what each costs the
// panel: its records in the snapshot shown and in the one being read, the reply they
// came in, the page's row and the table's. The log page keeps the share of its window
// (LogTableItemList) that the clients leave. The window owns the budget and hands it
// to both pages. GUI thread only.
#pragma once

#include <cstddef>
#include <functional>

class QVPanelMemoryBudget
{
public:
    // What a server's data may take: the 400 MB less the program's own (46 MB
    // measured with no clients and no log) and room for what the allocator holds.
    static constexpr size_t kDataBytes = size_t(330) << 20;
    // A client beside its texts, and a character of its texts (each is held as wide
    // text by the row and by two snapshots, and as UTF-8 by the reply): 1.8 KB a
    // client in all measured at 100,000 clients whose texts are 37 characters.
    static constexpr size_t kBytesPerClient = 1350;
    static constexpr size_t kBytesPerClientCharacter = 13;
    // The log page at its whole window, with a download of a whole log beside it:
    // 141 MB measured at a million lines.
    static constexpr size_t kLogWindowBytes = size_t(150) << 20;
    // The log page keeps at least this share of its window however many clients
    // there are: its newest 20,000 rows.
    static constexpr double kLeastLogShare = 0.05;

    // The clients the table holds and the characters of their texts. Tells the
    // listener when the log's share changed.
    void SetClients(size_t clients, size_t characters);
    // What the clients counted cost.
    size_t GetClientBytes() const;
    // The share of its window the log page may keep now: 1 while the clients leave
    // room for all of it, else what they leave, at least kLeastLogShare.
    double GetLogShare() const;
    // Called after every change of the log's share; an empty one for none.
    void SetLogShareListener(std::function<void()> listener) { m_Listener = std::move(listener); }
    // Another bound than kDataBytes (for tests).
    void SetDataBytes(size_t bytes);

private:
    void Changed(double shareBefore);

    size_t m_DataBytes = kDataBytes;
    size_t m_Clients = 0;
    size_t m_Characters = 0;
    std::function<void()> m_Listener;
};
