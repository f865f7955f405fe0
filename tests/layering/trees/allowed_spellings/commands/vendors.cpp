#include "commands/vendors.hpp"
#include "vendors.hpp"
#include "../records/business.hpp"
#include <ipc/reply.hpp>
#include "utf8.hpp"
#include "event_table.hpp"
#include <string>
#include "generated/not_here.hpp"
