#pragma once
#include "commands/customers.hpp"
