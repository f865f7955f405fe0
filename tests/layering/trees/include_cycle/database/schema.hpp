#pragma once
// Beside the including file, spelled without its folder.
#include "connection.hpp"
