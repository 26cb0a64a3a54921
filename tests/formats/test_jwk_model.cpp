#include <gtest/gtest.h>
#include "formats/JwkUnit.h"
TEST(JwkModel, Placeholder) { TJwkData m; EXPECT_EQ(m.lineN, 0); }
