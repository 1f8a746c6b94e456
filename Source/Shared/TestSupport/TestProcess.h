#pragma once

namespace TestSupport {

// What every test main does before its temporary environment: the C.UTF-8 locale, UTC,
// no inherited server address, then GoogleTest's own arguments.
void SetUpTestProcess(int* argc, char** argv);

} // namespace TestSupport
