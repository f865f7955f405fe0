#pragma once
#include "database/connection.hpp"
