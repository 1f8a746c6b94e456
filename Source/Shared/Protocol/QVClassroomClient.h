#pragma once

#include "Utils/KelString.h"

#include <cstdint>

// One entry of a classroom client list.
struct QVClassroomClient
{
    int32_t clientId = 0;
    Kel::String computerName;
    Kel::String userName;
    bool teacher = false;
    bool frozen = false;
    // The score the copy last reported; empty when none.
    Kel::String scoreName;
};
