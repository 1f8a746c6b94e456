/*
 * Holds the process-wide pointer to the translator in use, which starts at the default one. It is
 * atomic, so threads can swap and read it without a lock.
 */
#include "Utils/ErrorTranslator.h"

#include "Utils/DefaultErrorTranslator.h"

#include <atomic>

namespace {

std::atomic<ErrorTranslator*>& InstalledTranslator()
{
    static std::atomic<ErrorTranslator*> installed{&DefaultErrorTranslator::Get()};
    return installed;
}

} // namespace

ErrorTranslator::~ErrorTranslator() = default;

bool ErrorTranslator::HandlesDisplay()
{
    return false;
}

void ErrorTranslator::Display(const Error&)
{
}

void ErrorTranslator::SetTranslator(ErrorTranslator* translator)
{
    InstalledTranslator().store(translator);
}

ErrorTranslator* ErrorTranslator::GetInstalledTranslator()
{
    return InstalledTranslator().load();
}

ErrorTranslator& ErrorTranslator::GetTranslator()
{
    // Loaded once, so the null test and the dereference see the same pointer even if another
    // thread swaps it in between.
    ErrorTranslator* translator = GetInstalledTranslator();
    return translator ? *translator : DefaultErrorTranslator::Get();
}
