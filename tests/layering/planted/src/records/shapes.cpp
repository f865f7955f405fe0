// Sets the macro its header's branch hangs on, then includes it.
#define PLANTED_SHAPES_ONLY 1
#include "records/shapes.hpp"
int shapes() { return shape_count(); }
