// The bottom layer including a header of its own folder: allowed.
#include "text/Other.h"
#include "Local.h"
