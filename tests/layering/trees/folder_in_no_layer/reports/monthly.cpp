#include "ipc/reply.hpp"
