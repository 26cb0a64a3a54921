#include <gtest/gtest.h>
#include "formats/JwcUnit.h"
TEST(JwcModel, Placeholder) { TJwcData m; EXPECT_EQ(m.lineN, 0); }
