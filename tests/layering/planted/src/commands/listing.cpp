// Opens the columns first, without the audit ones.
#include "records/columns.hpp"
int listing() { return columns(); }
