// A folder that no row of the table covers.
#include "Foundation/Core.h"
