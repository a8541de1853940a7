// Kinds of sign shown over a building (an overloaded node shows one): the index into the tap controller's
// sign templates (TapOnObject::buildingSigns, TapOnObject::InstantiateSign).
#pragma once

#include <cstdint>

enum class BuildSign : int32_t { Overload = 0 };
