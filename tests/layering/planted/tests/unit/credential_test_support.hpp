#pragma once
// Secrets kept in memory, for tests.
inline int memory_secrets() { return 0; }
