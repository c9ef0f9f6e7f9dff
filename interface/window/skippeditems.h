#pragma once
// The folder walk's skipped items live with the row collection.
#include "operations/skippeditems.h"
