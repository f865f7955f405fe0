#pragma once
// A command body: above every other folder here.
inline int customers_listed() { return 1; }
