#pragma once
#include "database/schema.hpp"
