// Element deleters for the owning array TAList.
#pragma once

#include "Utils/TDeleterHelper.h"

// The element dies through a holder made for its type.
template <typename T>
struct Deleter
{
    void operator()(T* object) const { delete new TDeleterHelper<T>(object); }
};

// The element is deleted directly.
template <typename T>
struct BasicDeleter
{
    void operator()(T* object) const { delete object; }
};
