#pragma once
// The QuickBooks sync's commands, `qbo_sync_now` and `qbo_sync_entity`. Their bodies live in
// quickbooks/sync.hpp: the order of the work, the context reads and the error labels.

#include "quickbooks/sync.hpp"
