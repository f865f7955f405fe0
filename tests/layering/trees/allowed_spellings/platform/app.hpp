#pragma once
#include "plugins/dialogs.hpp"
