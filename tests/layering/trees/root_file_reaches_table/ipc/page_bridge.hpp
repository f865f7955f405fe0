#pragma once
// page bridge
