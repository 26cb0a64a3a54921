#include <gtest/gtest.h>

#include "dxf/DxfMaps.h"
