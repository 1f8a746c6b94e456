// Kel::StringList: the framework's list of wide strings, a value array of Kel::String.
#pragma once

#include "Utils/KelString.h"
#include "Utils/TVAList.h"

namespace Kel {

class StringList : public TVAList<String>
{};

} // namespace Kel
