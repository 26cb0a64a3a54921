#include "core/ByteIO.h"
