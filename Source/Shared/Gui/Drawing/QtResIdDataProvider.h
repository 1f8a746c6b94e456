// QtResIdDataProvider: answers the framework's requests for resource bytes
// (LoadResIdData) from the Qt resources compiled into the program.
#pragma once

#include "Utils/ResId.h"

class QtResIdDataProvider : public ResIdDataProvider
{
public:
    // Installs this object as the process's provider, replacing any other.
    QtResIdDataProvider();
    // Leaves no provider installed, whichever one was.
    ~QtResIdDataProvider() override;

    // Reads GetQtResourcePath(id, false); the type is not used. The bytes always go
    // to the buffer (data stays null): a resource of n > 0 bytes replaces the buffer's
    // content, an empty one leaves it untouched and gives true with length 0. A missing
    // resource gives false, length 0 and the buffer untouched.
    bool GetData(const ResId& id, ResType type, const void*& data, int& length, ByteBuffer& buffer) override;
};
