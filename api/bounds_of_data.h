#pragma once

// What every face of the library does once it has the moments: the question checked against n,
// a refusal of the data thrown as Error with the warnings said before it, and the bounds with
// everything the options ask for.

#include <cstdint>

#include "input/moment_data.h"
#include "unionbound/unionbound.h"

namespace unionbound {

// The data as the loader gives them; its refusal, with the warnings said before it, an Error
// whose cause says which kind (a bad item, a known wrong layout, a file not read whole).
MomentData UsableData(MomentData data);

Bounds BoundsOfData(std::int32_t n, MomentData data, const Options& options);

}  // namespace unionbound
