#pragma once

// A full log downloaded beside the server's other work: on a server of its own,
// the log filled by a manager's comments until it keeps its four files of 32 MB,
// then a PING every 10 ms (beside a batched echo loop, the machine's share)
// without a download, and during twelve downloads of the whole log one after
// another, each by the management client as the command line's -dumplog and the
// control panel download it, in a process of its own. The figures: the downloads
// that came whole, the longest gaps between PING answers and the server's memory.

#include <string>

namespace Bench {

void MeasureLogDownloads(const std::string& binary);

} // namespace Bench
