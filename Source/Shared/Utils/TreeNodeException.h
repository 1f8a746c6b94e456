// The tree readers' exception: carries a message; logged where it arises, never thrown.
#pragma once

#include "Utils/Exception.h"

class TreeNodeException : public Exception
{
public:
    explicit TreeNodeException(const Kel::String& message) : Exception(message) {}
};
