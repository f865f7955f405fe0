#pragma once
// The connection knowing the records stored through it.
#include "records/business.hpp"
