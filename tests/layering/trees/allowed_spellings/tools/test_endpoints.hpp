#pragma once
#include "ipc/reply.hpp"
