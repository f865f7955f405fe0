#pragma once
// A test's stand-in for the store.
inline int fake_rows() { return 2; }
