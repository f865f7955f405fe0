#pragma once
#include "services/clock.hpp"
